// Bounded reads of text files: never more than the limit and a byte, whatever the file turns out to be.
#include "engine/core/text_file.h"

#include <fstream>

namespace engine {

std::optional<std::string> readTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string_view kind, std::string& error) {
    const std::string name = file.string();
    std::error_code ec;
    // A directory opens as a stream that reads nothing: it would pass as an empty file.
    if (std::filesystem::is_directory(file, ec)) {
        error = name + ": is a directory, not a " + std::string(kind) + " file";
        return std::nullopt;
    }
    if (!std::filesystem::exists(file, ec)) {
        error = name + ": no such file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = name + ": cannot open the " + std::string(kind) + " file";
        return std::nullopt;
    }
    std::string text(maxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) {
        constexpr std::size_t kMB = 1 << 20;
        const std::string size = maxBytes % kMB == 0 ? std::to_string(maxBytes / kMB) + " MB"
                                                     : std::to_string(maxBytes / 1024) + " KiB";
        error = name + ": larger than " + size + ", which no " + std::string(kind) + " is";
        return std::nullopt;
    }
    return text;
}

} // namespace engine
