// Fuzz target: the save import. The input is a would-be exported save: read strictly, checked against
// the keys the game saves, and on success put into a store in memory, whose own export must then read
// back to the very same entries (what an import accepts, an export reproduces).
#include "engine/store/preference_store.h"
#include "fuzz/fuzz_input.h"
#include "game/core/save_schema.h"

#include <bit>
#include <cstdint>
#include <string>

namespace {

bool sameEntries(const std::vector<engine::PreferenceStore::Entry>& a,
                 const std::vector<engine::PreferenceStore::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].value.index() != b[i].value.index()) return false;
        // Floats by their bits: a NaN must come back a NaN.
        if (const float* f = std::get_if<float>(&a[i].value)) {
            const float g = std::get<float>(b[i].value);
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(g) && !(*f != *f && g != g))
                return false;
        } else if (a[i].value != b[i].value) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto entries = engine::PreferenceStore::parseJson(fuzz::text(data, size), why);
    if (!entries) {
        if (why.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    for (const auto& entry : *entries) {
        if (!game::checkSaveEntry(entry, why)) {
            if (why.empty()) __builtin_trap();
            return 0;
        }
    }
    engine::PreferenceStore store;
    if (!store.replaceAll(*entries, why)) __builtin_trap(); // a memory store always takes it
    const auto again = engine::PreferenceStore::parseJson(store.dumpJson(), why);
    if (!again || !sameEntries(store.entries(), *again)) __builtin_trap();
    return 0;
}
