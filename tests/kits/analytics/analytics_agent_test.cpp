// The analytics agent's event file: every line must parse back as the event that was logged,
// whatever the authored names hold, and a directory that cannot be written must not stop the game.
#include "kits/analytics/analytics_agent.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"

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

#include <sys/stat.h>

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

TEST_F(AnalyticsTest, AnEventsFileThatIsNoFileIsIgnoredWithOneWarning) {
    const struct {
        const char* name;
        void (*make)(const fs::path& file);
    } cases[] = {
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"a link to a device", [](const fs::path& file) { fs::create_symlink("/dev/null", file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(dir / "events.jsonl");
        engine::log::clear();
        agent.start(dir); // returns at once: nothing waits on the pipe
        EXPECT_FALSE(agent.writingToFile());
        agent.logEvent("a");
        EXPECT_EQ(warnings(), 1);
        EXPECT_EQ(agent.events().size(), 1u);
        agent.reset();
    }
}

TEST_F(AnalyticsTest, DependencyCheckAnswersOnAWorkerAndItsWorkReachesTheMainThreadInOrder) {
    std::vector<DependencyStatus> answers;
    std::vector<bool> onMain;
    auto check = [&](DependencyStatus s) {
        answers.push_back(s);
        onMain.push_back(engine::main_thread::isCurrent());
        // What the start-up continuation does: make the app object and report, from the worker.
        agent.initialise();
        agent.logEvent("from the worker", "n", static_cast<int>(answers.size()));
    };
    agent.checkAndFixDependencies(check);
    agent.setDependencyStatus(DependencyStatus::UnavailableMissing);
    agent.checkAndFixDependencies(check); // waits for the first check before starting
    agent.waitForDependencyCheck();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(static_cast<int>(answers[0]), 0);
    EXPECT_STREQ(kits::analytics::dependencyStatusName(answers[1]), "UnavailableMissing");
    EXPECT_EQ(onMain, (std::vector<bool>{false, false}));
    EXPECT_TRUE(agent.initialised());

    // Nothing the worker logged touched the log or the event list behind the main thread's back.
    EXPECT_TRUE(engine::log::lines().empty());
    EXPECT_TRUE(agent.events().empty());
    engine::main_thread::runPosted();
    EXPECT_EQ(engine::log::lines(), std::vector<std::string>{"analytics: default app created"});
    ASSERT_EQ(agent.events().size(), 2u);
    EXPECT_EQ(agent.events()[0].value, 1);
    EXPECT_EQ(agent.events()[1].value, 2);
}

TEST_F(AnalyticsTest, FilePastOneMegabyteMovesAsideAndOneOlderFileIsKept) {
    agent.start(dir);
    const std::string pad(1000, 'x');
    // Two and a half megabytes of events: the file turns over twice and only one older file stays.
    for (int i = 0; i < 2500; ++i)
        agent.logEvent(pad, "i", i);
    EXPECT_EQ(warnings(), 0);
    EXPECT_TRUE(agent.writingToFile());
    ASSERT_TRUE(fs::exists(dir / "events.1.jsonl"));
    EXPECT_FALSE(fs::exists(dir / "events.2.jsonl"));
    EXPECT_LE(fs::file_size(dir / "events.jsonl"), AnalyticsAgent::kFileLimit);
    EXPECT_LE(fs::file_size(dir / "events.1.jsonl"), AnalyticsAgent::kFileLimit);
    EXPECT_GT(fs::file_size(dir / "events.1.jsonl"), AnalyticsAgent::kFileLimit - 1100);
    // The newest event is the last line of the current file, and the two files meet without a gap.
    const auto current = readLines();
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back()["value"], 2499);
    std::ifstream older(dir / "events.1.jsonl", std::ios::binary);
    std::string last;
    for (std::string line; std::getline(older, line);)
        last = line;
    EXPECT_EQ(nlohmann::json::parse(last)["value"].get<int>() + 1, current.front()["value"].get<int>());

    // A restart appends to the current file and counts what is already in it.
    agent.start(dir);
    agent.logEvent("after restart");
    EXPECT_LE(fs::file_size(dir / "events.jsonl"), AnalyticsAgent::kFileLimit);
}

} // namespace
