// Save export and import for the command line. An import reads at most a size no saved game comes near,
// so a device or a huge file is refused before it fills memory.
#include "engine/platform/save_transfer.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMaxSaveBytes = 1 << 20;
} // namespace

bool exportSave(const PreferenceStore& store, const fs::path& file, std::string& why) {
    fs::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << store.dumpJson() << "\n";
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(partial, ec);
            why = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(partial, file, ec);
    if (ec) {
        fs::remove(partial, ec);
        why = "cannot write " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool importSave(PreferenceStore& store, const fs::path& file, const SaveEntryCheck& check, std::string& why) {
    const std::string name = file.string();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        why = name + ": " + (fs::exists(file, ec) ? "not a regular file" : "no such file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = name + ": cannot be read";
        return false;
    }
    std::string text;
    text.resize(kMaxSaveBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSaveBytes) {
        why = name + ": larger than " + std::to_string(kMaxSaveBytes / 1024) + " KiB, not a saved game";
        return false;
    }
    std::string entryWhy;
    const auto entries = PreferenceStore::parseJson(text, entryWhy);
    if (!entries) {
        why = name + ": " + entryWhy;
        return false;
    }
    for (const PreferenceStore::Entry& entry : *entries) {
        if (check && !check(entry, entryWhy)) {
            why = name + ": key \"" + entry.key + "\": " + entryWhy;
            return false;
        }
    }
    if (!store.replaceAll(*entries, entryWhy)) {
        why = name + ": not imported, " + entryWhy;
        return false;
    }
    return true;
}

} // namespace engine
