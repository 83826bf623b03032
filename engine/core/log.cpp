// Log sink. One process-wide sink is enough: the engine runs one main loop on one thread, and a
// line written from another thread is handed to that loop rather than racing it.
#include "engine/core/log.h"

#include "engine/core/main_thread.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine::log {
namespace {
struct Sink {
    std::ofstream file;
    std::string filePath;
    bool quiet = false;
    bool verbose = false;
    std::vector<std::string> lines;
};
Sink& sink() {
    static Sink s;
    return s;
}
const char* prefix(Level level) {
    switch (level) {
    case Level::Info:
        return "info: ";
    case Level::Warning:
        return "warning: ";
    case Level::Error:
        return "error: ";
    }
    return "";
}
} // namespace

void write(Level level, std::string_view line) {
    if (!main_thread::isCurrent()) {
        main_thread::post([level, text = std::string(line)] { write(level, text); });
        return;
    }
    Sink& s = sink();
    // Keep memory bounded on endless runs: the oldest half goes once the list is long.
    if (s.lines.size() >= 100000) s.lines.erase(s.lines.begin(), s.lines.begin() + 50000);
    s.lines.emplace_back(line);
    // Information lines are the game's running commentary: kept and filed, shown only when asked for.
    if (!s.quiet && (level != Level::Info || s.verbose)) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        errno = 0;
        s.file << prefix(level) << line << '\n';
        s.file.flush();
        if (!s.file) {
            // Said once, and the file let go: a full disk must not cost a failed write per line.
            const int why = errno;
            s.file.close();
            const std::string text = "cannot write the log file " + s.filePath +
                                     (why != 0 ? " (" + std::generic_category().message(why) + ")" : "") +
                                     "; the log goes on without it";
            s.lines.push_back(text);
            if (!s.quiet) std::fprintf(stderr, "warning: %s\n", text.c_str());
        }
    }
}

void info(std::string_view line) {
    write(Level::Info, line);
}
void warning(std::string_view line) {
    write(Level::Warning, line);
}
void error(std::string_view line) {
    write(Level::Error, line);
}

bool setFile(const std::string& path) {
    Sink& s = sink();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.filePath = path;
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

void setQuiet(bool quiet) {
    sink().quiet = quiet;
}

void setVerbose(bool verbose) {
    sink().verbose = verbose;
}

bool verbose() {
    return sink().verbose;
}

bool contains(std::string_view line) {
    for (const auto& l : sink().lines)
        if (l == line) return true;
    return false;
}

const std::vector<std::string>& lines() {
    return sink().lines;
}
void clear() {
    sink().lines.clear();
}

} // namespace engine::log
