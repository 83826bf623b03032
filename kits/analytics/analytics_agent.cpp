// Events are written one JSON object per line and flushed at once, so a crash loses at most the
// line being written and every line on disk parses on its own.
#include "kits/analytics/analytics_agent.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <system_error>

namespace kits::analytics {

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
    return "UnavailableOther";
}

std::string isoTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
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

AnalyticsAgent& AnalyticsAgent::shared() {
    static AnalyticsAgent agent;
    return agent;
}

void AnalyticsAgent::start(const std::filesystem::path& directory) {
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    const std::filesystem::path path = directory / "events.jsonl";
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!ec) m_file.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_file.is_open()) {
        stopWriting("cannot open " + path.string() + (ec ? " (" + ec.message() + ")" : ""));
        return;
    }
    m_path = path;
}

void AnalyticsAgent::checkAndFixDependencies(const std::function<void(DependencyStatus)>& done) {
    if (done) done(m_dependencyStatus);
}

void AnalyticsAgent::initialise() {
    if (m_initialised) return;
    m_initialised = true;
    engine::log::info("analytics: default app created");
}

void AnalyticsAgent::logEvent(std::string_view name) {
    record({isoTimestamp(m_clock ? m_clock() : std::chrono::system_clock::now()), std::string(name), {}, 0});
}

void AnalyticsAgent::logEvent(std::string_view name, std::string_view parameter, int value) {
    record({isoTimestamp(m_clock ? m_clock() : std::chrono::system_clock::now()), std::string(name),
            std::string(parameter), value});
}

void AnalyticsAgent::record(LoggedEvent event) {
    if (m_file.is_open()) {
        nlohmann::ordered_json line;
        line["time"] = event.time;
        line["event"] = event.name;
        if (event.parameter) {
            line["parameter"] = *event.parameter;
            line["value"] = event.value;
        }
        // Authored names may hold any bytes; replacing bad UTF-8 keeps dump() from throwing.
        m_file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        m_file.flush();
        if (!m_file) stopWriting("cannot write " + m_path.string());
    }
    // Keep memory bounded on endless runs: the oldest events go first.
    if (m_events.size() >= kMemoryLimit) m_events.pop_front();
    m_events.push_back(std::move(event));
}

void AnalyticsAgent::stopWriting(const std::string& why) {
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    engine::log::warning("analytics: " + why + "; events are kept in memory only");
}

void AnalyticsAgent::reset() {
    if (m_file.is_open()) m_file.close();
    m_path.clear();
    m_events.clear();
    m_clock = {};
    m_dependencyStatus = DependencyStatus::Available;
    m_initialised = false;
}

} // namespace kits::analytics
