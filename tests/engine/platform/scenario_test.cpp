// Scenario scripts: every line is checked before anything runs, expectations report file, line,
// expected and found, and the exit codes tell a failed expectation from bad input.
#include "engine/platform/scenario.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Gauge : Component {
    int level = 3;
    float speed = 1.5f;
    bool armed = false;
    std::string label = "idle";
    static inline int globalCount = 0;
    static void describe(TypeBuilder<Gauge>& t) {
        t.field("level", &Gauge::level).field("speed", &Gauge::speed).field("armed", &Gauge::armed);
        t.field("label", &Gauge::label);
        t.op("Raise", &Gauge::raise).op("Arm", &Gauge::arm).op("Name", &Gauge::name);
        t.staticField("globalCount", &Gauge::globalCount);
        t.staticOp("Count", &Gauge::count);
    }
    void raise(int n) { level += n; }
    void arm(bool b) { armed = b; }
    void name(std::string s) { label = std::move(s); }
    static void count() { ++globalCount; }
};

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponent<Gauge>("Gauge");
        log::setQuiet(true);
        log::clear();
        auto* panel = world.createObject("Panel");
        world.createObject("Dial", panel)->addComponent<Gauge>();
        world.createObject("Hidden", panel)->setActive(false);
        hooks.frame = [this] {
            world.runFrame(hooks.frameTime);
            ++frames;
        };
        hooks.ensureStarted = [](std::string&) { return true; };
    }
    int run(const std::string& text) {
        std::string error;
        auto s = Scenario::parseText(text, "t.scn", error);
        if (!s) {
            parseError = error;
            return Scenario::kBadInput;
        }
        return s->run(world, prefs, hooks);
    }
    World world;
    PreferenceStore prefs;
    ScenarioHooks hooks;
    std::string parseError;
    int frames = 0;
};

TEST_F(ScenarioTest, BadLinesAreRefusedBeforeAnythingRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {"frames 2\njump 3", "t.scn:2: unknown command \"jump\""},
        {"wait", "t.scn:1: wrong number of words for \"wait\""},
        {"wait soon", "t.scn:1: wait needs seconds >= 0"},
        {"pref int Coins lots", "t.scn:1: pref int needs an integer value"},
        {"call Dial Nope.Raise 1", "t.scn:1: unknown type \"Nope\""},
        {"call Dial Gauge.Explode", "t.scn:1: Gauge has no operation \"Explode\""},
        {"call Dial Gauge.Raise", "t.scn:1: Gauge.Raise takes an int"},
        {"expect text Dial \"open", "t.scn:1: unterminated quote"},
        {"expect pref Coins ~ 3", "t.scn:1: expect pref KEY OP VALUE"},
        {"expect colour Dial red", "t.scn:1: unknown expectation \"colour\""},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(run(text), Scenario::kBadInput) << text;
        EXPECT_EQ(parseError, message);
    }
    EXPECT_EQ(frames, 0);
}

TEST_F(ScenarioTest, CommandsDriveTheWorldAndExpectationsPass) {
    EXPECT_EQ(run("pref int Coins 500   # starting purse\n"
                  "pref float Sound 0.5\n"
                  "pref string Name \"Road King\"\n"
                  "call Dial Gauge.Raise 2\n"
                  "call /Panel/Dial Gauge.Arm true\n"
                  "call type:Gauge Gauge.Name \"fast lane\"\n"
                  "call static Gauge.Count\n"
                  "wait 0.5\n"
                  "frames 3\n"
                  "expect pref Coins == 500\n"
                  "expect pref Sound < 0.6\n"
                  "expect pref Name == \"Road King\"\n"
                  "expect pref Missing == 0\n"
                  "expect field Dial Gauge.level == 5\n"
                  "expect field Dial Gauge.speed >= 1.5\n"
                  "expect field Dial Gauge.armed == true\n"
                  "expect field Dial Gauge.label == \"fast lane\"\n"
                  "expect field static Gauge.globalCount == 1\n"
                  "expect active Hidden false\n"
                  "expect active /Panel true\n"),
              Scenario::kPassed)
        << parseError;
    EXPECT_EQ(frames, 33);
}

TEST_F(ScenarioTest, FailedExpectationNamesFileLineExpectedAndFound) {
    EXPECT_EQ(run("frames 1\nexpect field Dial Gauge.level > 7\nframes 5"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:2: expected Gauge.level > 7, found 3"));
    EXPECT_EQ(frames, 1) << "the run stops at the failed line";
    EXPECT_EQ(run("expect active Hidden true"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: expected Hidden to be active, found inactive"));
    EXPECT_EQ(run("tap Ghost"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: no object \"Ghost\" in scene \"\""));
    EXPECT_EQ(run("expect log \"never said\""), Scenario::kExpectFailed);
    EXPECT_EQ(run("expect field Dial Gauge.level == many"), Scenario::kBadInput);
}

} // namespace
