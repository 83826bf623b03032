// The analytics agent: named events, with or without one integer parameter, and the start-up
// dependency check. Events go as JSON lines to events.jsonl in the directory given at start-up,
// so a play session can be read back afterwards without any analytics service; past 1 MB the file
// moves to events.1.jsonl (one older file kept) and a new one begins.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace kits::analytics {

/// The name the agent goes by in diagnostic lines.
inline constexpr std::string_view kProductName = "Analytics";

/// Outcome of the dependency check; 0 means everything the agent needs is there.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
/// "Available", "UnavailableMissing", ...
const char* dependencyStatusName(DependencyStatus status);

/// One event as it was recorded.
struct LoggedEvent {
    std::string time; ///< ISO-8601 UTC with milliseconds, "2024-05-01T09:30:00.250Z"
    std::string name;
    std::optional<std::string> parameter; ///< set for events logged with a parameter
    int value = 0;
};

/// "YYYY-MM-DDThh:mm:ss.mmmZ" of a wall-clock instant.
std::string isoTimestamp(std::chrono::system_clock::time_point when);

/// The shared analytics agent; never throws. Events logged from another thread (an SDK's
/// completion handler) are handed to the main thread and recorded there, in order.
class AnalyticsAgent {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    /// How many recent events stay in memory.
    static constexpr std::size_t kMemoryLimit = 10000;
    /// Size past which the event file is rotated.
    static constexpr std::uintmax_t kFileLimit = 1 << 20;

    /// The one agent of the process.
    static AnalyticsAgent& shared();

    AnalyticsAgent() = default;
    ~AnalyticsAgent();
    AnalyticsAgent(const AnalyticsAgent&) = delete;
    AnalyticsAgent& operator=(const AnalyticsAgent&) = delete;

    /// Appends events to DIRECTORY/events.jsonl from now on (creating the directory). When the file
    /// cannot be opened, rotated or written, one warning is logged and events stay in memory only.
    /// Events logged before this call are kept in memory only.
    void start(const std::filesystem::path& directory);
    /// The file events are appended to; empty while they go to memory only.
    const std::filesystem::path& filePath() const { return m_path; }
    bool writingToFile() const { return m_file.is_open(); }

    /// Runs `done` with the dependency status (Available unless a test set another) on a worker
    /// thread, as the real service does: `done` must not touch the game.
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
    /// Waits for a running dependency check to end (tests, shutdown).
    void waitForDependencyCheck();
    /// Creates the agent's default app object; the first call logs one line, later ones do nothing.
    /// Safe from any thread.
    void initialise();
    bool initialised() const { return m_initialised; }

    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameter, int value);

    /// The most recent events, oldest first (at most kMemoryLimit).
    const std::deque<LoggedEvent>& events() const { return m_events; }

    /// Where event times come from; empty restores the system clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    /// What the next dependency check reports (tests of the unavailable path).
    void setDependencyStatus(DependencyStatus status) { m_dependencyStatus = status; }
    /// Back to a fresh agent: no file, no events, system clock, dependencies available.
    void reset();

private:
    void record(LoggedEvent event);
    void write(const std::string& line);
    bool rotate();
    void stopWriting(const std::string& why);

    std::filesystem::path m_path;
    std::ofstream m_file;
    std::deque<LoggedEvent> m_events;
    Clock m_clock;
    std::uintmax_t m_fileSize = 0;
    DependencyStatus m_dependencyStatus = DependencyStatus::Available;
    std::atomic<bool> m_initialised = false;
    std::thread m_check;
};

} // namespace kits::analytics
