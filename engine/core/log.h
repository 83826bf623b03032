// The diagnostic log: information, warning and error lines to the log file when set and to memory (so
// scenarios can check that a line was written); warnings and errors also to stderr, information too
// when verbose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
void write(Level level, std::string_view line);

/// Also append every line to this file (empty path: stop). Returns false when it cannot be opened.
bool setFile(const std::string& path);
/// Silence stderr output (tests and benchmarks); lines are still kept and written to the file.
void setQuiet(bool quiet);
/// Also show information lines on stderr (by default only warnings and errors go there; every line
/// is kept in memory and written to the log file either way).
void setVerbose(bool verbose);
bool verbose();
/// True when exactly this line (without its level prefix) was written since start or clear().
bool contains(std::string_view line);
const std::vector<std::string>& lines();
void clear();

} // namespace engine::log
