// Bounded reads of text files: never more than the limit and a byte, whatever the file turns out to be.
#include "engine/core/text_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::optional<std::string> readTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string_view kind, std::string& error) {
    const std::string name = file.string();
    // Opened without waiting, so a pipe with nobody writing to it cannot hold the game up; what was
    // opened is what is checked, not a name that may have changed in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        error = name + (why == ENOENT ? std::string(": no such file")
                                      : ": cannot open the " + std::string(kind) + " file (" +
                                            std::generic_category().message(why) + ")");
        return std::nullopt;
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    // A directory opens as a stream that reads nothing: it would pass as an empty file.
    if (known && S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = name + ": is a directory, not a " + std::string(kind) + " file";
        return std::nullopt;
    }
    if (!known || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        ::close(fd);
        error = name + ": is a pipe or socket, not a " + std::string(kind) + " file";
        return std::nullopt;
    }
    std::string text(maxBytes + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int why = errno;
            ::close(fd);
            error = name + ": cannot read the " + std::string(kind) + " file (" +
                    std::generic_category().message(why) + ")";
            return std::nullopt;
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    text.resize(size);
    if (text.size() > maxBytes) {
        constexpr std::size_t kMB = 1 << 20;
        const std::string sizeText = maxBytes % kMB == 0 ? std::to_string(maxBytes / kMB) + " MB"
                                                         : std::to_string(maxBytes / 1024) + " KiB";
        error = name + ": larger than " + sizeText + ", which no " + std::string(kind) + " is";
        return std::nullopt;
    }
    return text;
}

} // namespace engine
