// Save export and import for the command line. An import reads at most a size no saved game comes near,
// so a device or a huge file is refused before it fills memory.
#include "engine/platform/save_transfer.h"

#include "engine/core/text_file.h"

#include <fstream>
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

bool importSave(PreferenceStore& store, const fs::path& file, const SaveCheck& check, std::string& why) {
    const auto text = readTextFile(file, kMaxSaveBytes, "saved game", why);
    if (!text) return false;
    const std::string name = file.string();
    std::string entryWhy;
    const auto entries = PreferenceStore::parseJson(*text, entryWhy);
    if (!entries) {
        why = name + ": " + entryWhy;
        return false;
    }
    if (check && !check(*entries, entryWhy)) {
        why = name + ": " + entryWhy;
        return false;
    }
    if (!store.replaceAll(*entries, entryWhy)) {
        why = name + ": not imported, " + entryWhy;
        return false;
    }
    return true;
}

} // namespace engine
