// The analytics agent: named events, with or without one integer parameter, and the start-up
// dependency check. Events go as JSON lines to events.jsonl in the directory given at start-up,
// so a play session can be read back afterwards without any analytics service.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

/// The shared analytics agent. Main-thread use only; never throws.
class AnalyticsAgent {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    /// How many recent events stay in memory.
    static constexpr std::size_t kMemoryLimit = 10000;

    /// The one agent of the process.
    static AnalyticsAgent& shared();

    AnalyticsAgent() = default;
    AnalyticsAgent(const AnalyticsAgent&) = delete;
    AnalyticsAgent& operator=(const AnalyticsAgent&) = delete;

    /// Appends events to DIRECTORY/events.jsonl from now on (creating the directory). When the file
    /// cannot be opened or later written, one warning is logged and events stay in memory only.
    /// Events logged before this call are kept in memory only.
    void start(const std::filesystem::path& directory);
    /// The file events are appended to; empty while they go to memory only.
    const std::filesystem::path& filePath() const { return m_path; }
    bool writingToFile() const { return m_file.is_open(); }

    /// Runs `done` with the dependency status. This agent needs nothing outside the process, so
    /// the answer is immediate (Available unless a test set another) and comes on the caller's thread.
    void checkAndFixDependencies(const std::function<void(DependencyStatus)>& done);
    /// Creates the agent's default app object; the first call logs one line, later ones do nothing.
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
    void stopWriting(const std::string& why);

    std::filesystem::path m_path;
    std::ofstream m_file;
    std::deque<LoggedEvent> m_events;
    Clock m_clock;
    DependencyStatus m_dependencyStatus = DependencyStatus::Available;
    bool m_initialised = false;
};

} // namespace kits::analytics
