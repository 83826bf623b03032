// Events are written one JSON object per line and flushed at once, so a crash loses at most the
// line being written and every line on disk parses on its own.
#include "kits/analytics/analytics_agent.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/threads.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kits::analytics {

// Records named events in a bounded in-memory list and, while a file is open, as JSON lines on
// disk. Both logEvent overloads stamp the time and pass to record, which moves to the main thread
// if needed, writes the line through write and then stores the event in memory. write tracks the
// file size and calls rotate at the limit; a failure in start, write or rotate ends in
// stopWriting, after which recording goes on in memory. The dependency check runs apart from this
// on one worker thread, which is joined before another starts and before the agent is reset or
// destroyed.
const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

std::string isoTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day is never negative even before 1970: one
    // millisecond before the epoch gives 1969-12-31T23:59:59.999Z.
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

namespace {
// Created when missing; opened without waiting and checked once open, so a pipe is told apart from a file
// without ever blocking on it.
bool isRegularFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errno != ENXIO; // ENXIO: a pipe nobody reads; other failures the stream reports
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}
} // namespace

AnalyticsAgent& AnalyticsAgent::shared() {
    static AnalyticsAgent agent;
    return agent;
}

// Destroying a std::thread that is still joinable terminates the process, so the worker is joined
// first.
AnalyticsAgent::~AnalyticsAgent() {
    waitForDependencyCheck();
}

void AnalyticsAgent::start(const std::filesystem::path& directory) {
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    const std::filesystem::path path = directory / "events.jsonl";
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    // Only a regular file: a pipe there would hold every event up until something read it.
    if (!ec && !isRegularFile(path)) {
        stopWriting(path.string() + " is not a regular file");
        return;
    }
    if (!ec) m_file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_file.is_open()) {
        stopWriting("cannot open " + path.string() + (ec ? " (" + ec.message() + ")" : ""));
        return;
    }
    m_path = path;
    m_fileSize = std::filesystem::file_size(path, ec);
    if (ec) m_fileSize = 0;
}

void AnalyticsAgent::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    // Assigning to a joinable std::thread would terminate the process, so the previous check has
    // to end first.
    waitForDependencyCheck();
    if (!done) return;
    // A page without threads answers at once, on the main thread; its lines and events go through
    // the same main-thread queue either way.
    if constexpr (!engine::kThreadsAvailable) {
        done(m_dependencyStatus);
        return;
    }
    // The status is copied here, so a later setDependencyStatus does not affect a check already
    // started.
    m_check = std::thread([done = std::move(done), status = m_dependencyStatus] { done(status); });
}

void AnalyticsAgent::waitForDependencyCheck() {
    if (m_check.joinable()) m_check.join();
}

void AnalyticsAgent::initialise() {
    // exchange returns the old value atomically, so of several threads calling at once only one
    // logs the line.
    if (m_initialised.exchange(true)) return;
    engine::log::info("analytics: default app created");
}

void AnalyticsAgent::logEvent(std::string_view name) {
    // The time is taken in the caller, so an event handed to the main thread keeps the moment it
    // was logged.
    record({isoTimestamp(m_clock ? m_clock() : std::chrono::system_clock::now()), std::string(name), {}, 0});
}

void AnalyticsAgent::logEvent(std::string_view name, std::string_view parameter, int value) {
    record({isoTimestamp(m_clock ? m_clock() : std::chrono::system_clock::now()), std::string(name),
            std::string(parameter), value});
}

void AnalyticsAgent::record(LoggedEvent event) {
    // The file and the memory list belong to the main thread; other threads hand their events over.
    if (!engine::main_thread::isCurrent()) {
        engine::main_thread::post([this, event = std::move(event)]() mutable { record(std::move(event)); });
        return;
    }
    if (m_file.is_open()) {
        nlohmann::ordered_json line;
        line["time"] = event.time;
        line["event"] = event.name;
        if (event.parameter) {
            line["parameter"] = *event.parameter;
            line["value"] = event.value;
        }
        // Authored names may hold any bytes; replacing bad UTF-8 keeps dump() from throwing.
        write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
    }
    // Keep memory bounded on endless runs: the oldest events go first.
    if (m_events.size() >= kMemoryLimit) m_events.pop_front();
    // The move empties the event, so it has to follow the JSON line built from it.
    m_events.push_back(std::move(event));
}

void AnalyticsAgent::write(const std::string& line) {
    if (m_fileSize > 0 && m_fileSize + line.size() > kFileLimit && !rotate()) return;
    errno = 0;
    m_file << line;
    m_file.flush();
    if (!m_file) {
        const int error = errno;
        stopWriting("cannot write " + m_path.string() +
                    (error != 0 ? " (" + std::generic_category().message(error) + ")" : ""));
        return;
    }
    m_fileSize += line.size();
}

bool AnalyticsAgent::rotate() {
    m_file.close();
    std::filesystem::path older = m_path;
    older.replace_filename("events.1.jsonl");
    std::error_code ec;
    std::filesystem::rename(m_path, older, ec); // replaces the older file
    if (!ec && !isRegularFile(m_path)) {
        stopWriting(m_path.string() + " is not a regular file");
        return false;
    }
    if (!ec) m_file.open(m_path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (ec || !m_file.is_open()) {
        stopWriting("cannot rotate " + m_path.string() + (ec ? " (" + ec.message() + ")" : ""));
        return false;
    }
    m_fileSize = 0;
    return true;
}

void AnalyticsAgent::stopWriting(const std::string& why) {
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    engine::log::warning("analytics: " + why + "; events are kept in memory only");
}

void AnalyticsAgent::reset() {
    waitForDependencyCheck();
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    m_events.clear();
    m_clock = {};
    m_fileSize = 0;
    m_dependencyStatus = DependencyStatus::Available;
    // Lets the next initialise log its line again.
    m_initialised = false;
}

} // namespace kits::analytics
