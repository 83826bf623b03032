// Reading a text file the player or a tool hands the game (a scenario, an exported save): at most a size
// no such file comes near, so a device, a pipe or a huge file is refused before it fills memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The whole of `file`, when it is no larger than `maxBytes`. Otherwise nullopt and `error` naming the
/// file: "is a directory, not a KIND file", "is a pipe or socket, not a KIND file", "no such file",
/// "cannot open the KIND file (REASON)" or "larger than SIZE,
/// which no KIND is" (SIZE in MB when a whole number of them, else KiB).
std::optional<std::string> readTextFile(const std::filesystem::path& file, std::size_t maxBytes,
                                        std::string_view kind, std::string& error);

} // namespace engine
