// The analytics agent's event file: every line must parse back as the event that was logged,
// whatever the authored names hold, and a directory that cannot be written must not stop the game.
#include "kits/analytics/analytics_agent.h"

#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kits::analytics::AnalyticsAgent;
using kits::analytics::DependencyStatus;

namespace {

std::chrono::system_clock::time_point atMs(long long unixMs) {
    return std::chrono::system_clock::time_point{std::chrono::milliseconds{unixMs}};
}

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("motocity-analytics-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
               "-" + std::to_string(std::random_device{}()));
        engine::log::setQuiet(true);
        engine::log::clear();
        agent.reset();
        agent.setClock([this] { return atMs(nowMs); });
    }
    ~AnalyticsTest() override {
        agent.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::vector<nlohmann::json> readLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "events.jsonl", std::ios::binary);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
    int warnings() const {
        int n = 0;
        for (const auto& l : engine::log::lines())
            if (l.rfind("analytics:", 0) == 0 && l.find("memory only") != std::string::npos) ++n;
        return n;
    }

    AnalyticsAgent& agent = AnalyticsAgent::shared();
    fs::path dir;
    long long nowMs = 1714555800250; // 2024-05-01T09:30:00.250Z
};

TEST(AnalyticsTime, IsoTimestampsAreUtcWithMilliseconds) {
    struct Case {
        long long ms;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "1970-01-01T00:00:00.000Z"}, Case{1714555800250, "2024-05-01T09:30:00.250Z"},
          Case{1709251199999, "2024-02-29T23:59:59.999Z"}, Case{-1, "1969-12-31T23:59:59.999Z"}})
        EXPECT_EQ(kits::analytics::isoTimestamp(atMs(c.ms)), c.text) << c.ms;
}

TEST_F(AnalyticsTest, EventsWithAndWithoutParameterParseBack) {
    agent.start(dir);
    ASSERT_TRUE(agent.writingToFile());
    agent.logEvent("Rules Follow Selected");
    nowMs += 1500;
    agent.logEvent("Level", "coins", -250);
    // Authored names may carry anything: quotes, backslashes, new lines, other scripts, bad bytes.
    agent.logEvent("say \"hi\"\\ \n\tthere é", "p\"", 7);
    agent.logEvent(std::string("bad \xff byte"));

    auto lines = readLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              (nlohmann::json{{"time", "2024-05-01T09:30:00.250Z"}, {"event", "Rules Follow Selected"}}));
    EXPECT_EQ(lines[1], (nlohmann::json{{"time", "2024-05-01T09:30:01.750Z"},
                                        {"event", "Level"},
                                        {"parameter", "coins"},
                                        {"value", -250}}));
    EXPECT_EQ(lines[2]["event"], "say \"hi\"\\ \n\tthere é");
    EXPECT_EQ(lines[2]["parameter"], "p\"");
    EXPECT_EQ(lines[2]["value"], 7);
    EXPECT_EQ(lines[3]["event"], "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(agent.events().size(), 4u);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(AnalyticsTest, LaterStartsAppendToTheSameFile) {
    agent.start(dir);
    agent.logEvent("first run");
    agent.start(dir); // the next launch
    agent.logEvent("second run");
    auto lines = readLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "second run");
}

TEST_F(AnalyticsTest, UnwritableDirectoryWarnsOnceAndKeepsEventsInMemory) {
    fs::create_directories(dir);
    { std::ofstream(dir / "not-a-directory") << "x"; }
    agent.start(dir / "not-a-directory" / "prefs");
    EXPECT_FALSE(agent.writingToFile());
    EXPECT_TRUE(agent.filePath().empty());
    EXPECT_NO_THROW({
        agent.logEvent("a");
        agent.logEvent("b", "n", 1);
    });
    EXPECT_EQ(warnings(), 1);
    ASSERT_EQ(agent.events().size(), 2u);
    EXPECT_EQ(agent.events()[1].parameter.value_or(""), "n");
}

TEST_F(AnalyticsTest, DependencyCheckAnswersAtOnce) {
    std::vector<DependencyStatus> answers;
    agent.checkAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    agent.setDependencyStatus(DependencyStatus::UnavailableMissing);
    agent.checkAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(static_cast<int>(answers[0]), 0);
    EXPECT_STREQ(kits::analytics::dependencyStatusName(answers[1]), "UnavailableMissing");

    agent.initialise();
    agent.initialise();
    EXPECT_TRUE(agent.initialised());
    EXPECT_EQ(engine::log::lines().size(), 1u);
}

} // namespace
