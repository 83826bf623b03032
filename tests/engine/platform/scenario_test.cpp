// Scenario scripts: every line is checked before anything runs, expectations report file, line,
// expected and found, and the exit codes tell a failed expectation from bad input.
#include "engine/platform/scenario.h"

#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Has one field for each kind of value a script may meet: int, float, bool, string, a vector that
// is written by component, and a colour that set refuses. The defaults are part of the tests, as
// in "found 3" for an untouched level.
struct Gauge : Component {
    int level = 3;
    float speed = 1.5f;
    bool armed = false;
    std::string label = "idle";
    // Three different values, so that a write to one component that touched another would show:
    // after aim.y is set, x must still be 1 and z still 3.
    Vec3 aim{1, 2, 3};
    Color tint;
    // Shared by all gauges and not reset by SetUp. The script that expects 1 relies on no other
    // test having called Count.
    static inline int globalCount = 0;
    // Scripts see the names given here, not the C++ ones: "Gauge.Raise" reaches raise(). The error
    // messages repeat these names as well, so renaming one breaks the expected texts.
    static void describe(TypeBuilder<Gauge>& t) {
        t.field("level", &Gauge::level).field("speed", &Gauge::speed).field("armed", &Gauge::armed);
        t.field("label", &Gauge::label).field("aim", &Gauge::aim).field("tint", &Gauge::tint);
        // One operation for each argument type, int, bool, string and float, so that each
        // conversion of a script word has a target.
        t.op("Raise", &Gauge::raise).op("Arm", &Gauge::arm).op("Name", &Gauge::name).op("Tune", &Gauge::tune);
        t.staticField("globalCount", &Gauge::globalCount);
        t.staticOp("Count", &Gauge::count);
    }
    void raise(int n) { level += n; }
    void arm(bool b) { armed = b; }
    void name(std::string s) { label = std::move(s); }
    void tune(float f) { speed = f; }
    static void count() { ++globalCount; }
};

// GoogleTest builds a new fixture for each test, so the world, the preferences and the frame count
// start fresh; several run() calls within one test share them.
class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerCoreTypes();
        // The parser looks up types while it reads a script, so Gauge must be registered before
        // any script that names it.
        registerComponent<Gauge>("Gauge");
        log::setQuiet(true);
        // The log outlives a single test. Without clearing it, a log::contains check could be met
        // by a message from an earlier test.
        log::clear();
        // The tree is Panel with the children Dial and Hidden, which gives the scripts a plain
        // name, a path such as /Panel/Dial and an inactive object to ask for.
        auto* panel = world.createObject("Panel");
        world.createObject("Dial", panel)->addComponent<Gauge>();
        world.createObject("Hidden", panel)->setActive(false);
        // Scripts advance time through this hook. Counting the calls lets a test prove how far a
        // script got, or that it never started.
        hooks.frame = [this] {
            world.runFrame(hooks.frameTime);
            ++frames;
        };
        // Reports success without doing anything, because SetUp has already built the world the
        // scripts act on.
        hooks.ensureStarted = [](std::string&) { return true; };
    }
    // Errors come out in two places: a script that fails to parse leaves its message in
    // parseError, while one that fails during the run writes to the log. The result can be
    // kBadInput in both cases, and a successful parse does not clear an older parseError.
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
        {"lowmemory now", "t.scn:1: wrong number of words for \"lowmemory\""},
        {"wait soon", "t.scn:1: wait needs seconds >= 0"},
        {"pref int Coins lots", "t.scn:1: pref int needs an integer value"},
        {"call Dial Nope.Raise 1", "t.scn:1: unknown type \"Nope\""},
        {"call Dial Gauge.Explode", "t.scn:1: Gauge has no operation \"Explode\""},
        {"call Dial Gauge.Raise", "t.scn:1: Gauge.Raise takes an int"},
        {"expect text Dial \"open", "t.scn:1: unterminated quote"},
        {"expect pref Coins ~ 3", "t.scn:1: expect pref KEY OP VALUE"},
        {"expect colour Dial red", "t.scn:1: unknown expectation \"colour\""},
        {"key up held", "t.scn:1: key KEY takes down or up after it"},
        {"key banana", "t.scn:1: unknown key \"banana\""},
        {"hold \"left arrow\" 1", "t.scn:1: unknown key \"left arrow\""},
        {"frames 1\n\xEF\xBB\xBF"
         "frames 1",
         "t.scn:2: unknown command \"\xEF\xBB\xBF"
         "frames\""},
        {"set Dial Gauge.level", "t.scn:1: wrong number of words for \"set\""},
        {"set Dial Gauge.level 2.5", "t.scn:1: Gauge.level takes an int, not \"2.5\""},
        {"set Dial Gauge.armed yes", "t.scn:1: Gauge.armed takes a bool, not \"yes\""},
        {"set Dial Gauge.speed inf", "t.scn:1: Gauge.speed takes a float, not \"inf\""},
        {"set Dial Gauge.tint red", "t.scn:1: Gauge.tint cannot be set (not an int, float, bool or string)"},
        {"set Dial Gauge.aim 3", "t.scn:1: Gauge.aim is a vector: name a component (Gauge.aim.x)"},
        {"set Dial Gauge.aim.w 3", "t.scn:1: Gauge.aim has components xyz only, not \"w\""},
        {"set Dial Gauge.level.x 3", "t.scn:1: Gauge.level has no components"},
        {"set Dial Gauge.depth 3", "t.scn:1: Gauge has no field \"depth\""},
        {"set Dial Nope.depth 3", "t.scn:1: unknown type \"Nope\""},
        {"set Dial Gauge 3", "t.scn:1: \"Gauge\" is not Type.field"},
        {"set static Gauge.level 3", "t.scn:1: set writes fields of an object, not static ones"},
        {"expect field Dial Transform.position.q > 1",
         "t.scn:1: Transform.position has components xyz only, not \"q\""},
        {"expect field Dial Transform.position > 1",
         "t.scn:1: Transform.position is a vector: name a component (Transform.position.x)"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(run(text), Scenario::kBadInput) << text;
        EXPECT_EQ(parseError, message);
    }
    // Still zero after all the cases, including those whose first line was a valid frames command.
    EXPECT_EQ(frames, 0);
    // Key names in any case, and a byte-order mark before the first line, are fine.
    std::string error;
    // Only parsed, not run. A key name with a space needs quotes, and holding a key for 0 seconds
    // is allowed.
    EXPECT_TRUE(
        Scenario::parseText("\xEF\xBB\xBFkey Space\nhold pad_a 0\nhold \"Keypad Enter\" 0", "t.scn", error))
        << error;
}

// "wait inf" and "wait 1e30" used to run as zero frames; every number must be finite and in reason.
TEST_F(ScenarioTest, NumbersMustBeFiniteAndWithinReason) {
    const char* wait = "t.scn:1: wait needs seconds from 0 to 3600";
    const char* count = "t.scn:1: frames needs a count from 0 to 1000000";
    const char* slide = "t.scn:1: slide needs a number from -1000000 to 1000000";
    const char* speed = "t.scn:1: velocity needs three numbers from -1000 to 1000 (m/s)";
    const char* angles = "t.scn:1: turn needs three angles from -360 to 360 (degrees)";
    // A negative wait has its own wording, while one that is too long, infinite or not a number
    // gets the range. 99999999999 does not fit in 32 bits, yet must give the same message as
    // 1000001 and not wrap round to a small count.
    const std::pair<const char*, const char*> cases[] = {
        {"wait inf", wait},
        {"wait nan", wait},
        {"wait 1e30", wait},
        {"wait 3600.5", wait},
        {"wait -0.5", "t.scn:1: wait needs seconds >= 0"},
        {"frames 1000001", count},
        {"frames 99999999999", count},
        {"slide Dial nan", slide},
        {"slide Dial -2e6", slide},
        {"velocity Dial 0 inf 0", speed},
        {"velocity Dial 0 0 1e4", speed},
        {"turn Dial 0 nan 0", angles},
        {"turn Dial 0 0 720", angles},
        {"pref float Speed nan", "t.scn:1: pref float needs a finite number"},
        {"call Dial Gauge.Tune -inf", "t.scn:1: Gauge.Tune takes a float, not \"-inf\""},
        {"call Dial Gauge.Raise 1e3", "t.scn:1: Gauge.Raise takes an int, not \"1e3\""},
        {"drag Dial 10 nan 1", "t.scn:1: drag needs two distances from -100000 to 100000 (window pixels)"},
        {"drag Dial 1e6 0 1", "t.scn:1: drag needs two distances from -100000 to 100000 (window pixels)"},
        {"drag Dial 10 0 -1", "t.scn:1: drag needs seconds from 0 to 3600"},
        {"scroll inf", "t.scn:1: scroll needs notches from -1000 to 1000"},
        {"hold up 1e9", "t.scn:1: hold needs seconds from 0 to 3600"},
        {"hold up", "t.scn:1: wrong number of words for \"hold\""},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_EQ(run(text), Scenario::kBadInput) << text;
        EXPECT_EQ(parseError, message);
    }
    EXPECT_EQ(frames, 0);
    std::string error;
    // The limits themselves are allowed: 3600 seconds, 1000000 frames and a velocity of 1000
    // either way. The script is only parsed, since running it would step through more than a
    // million frames.
    EXPECT_TRUE(Scenario::parseText("wait 3600\nframes 1000000\nslide Dial 0.25\nvelocity Dial -1000 0 1000\n"
                                    "turn Dial 0 -90 180\ncall Dial Gauge.Tune 2.5",
                                    "t.scn", error))
        << error;
    // An expected value is read once the field's type is known: a float field cannot equal nan.
    EXPECT_EQ(run("expect field Dial Gauge.speed == nan"), Scenario::kBadInput);
    // Found while running, not while parsing, so the message is in the log and not in parseError.
    EXPECT_TRUE(log::contains("t.scn:1: Gauge.speed is a float; \"nan\" is not a number"));
}

TEST_F(ScenarioTest, OnlyShortTextFilesAreScenarios) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "scenario_files";
    // Clears what an interrupted run may have left, since mkfifo fails when the path already
    // exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_FALSE(Scenario::parse(dir, error)) << "a directory used to run as an empty scenario";
    EXPECT_EQ(error, dir.string() + ": is a directory, not a scenario file");

    // Exactly 1 MB of comments is a scenario; one byte more is not.
    const auto big = dir / "big.scn";
    std::string text;
    // Each line is 2 + 61 + 1 = 64 bytes, and 16384 of them make 1048576, so the loop stops at
    // exactly 1 MB. Another line length could overshoot the limit.
    while (text.size() < (1u << 20))
        text += "# " + std::string(61, 'x') + "\n";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is parsed. Binary mode keeps each line end at one byte.
    std::ofstream(big, std::ios::binary) << text;
    EXPECT_TRUE(Scenario::parse(big, error)) << error;
    std::ofstream(big, std::ios::binary | std::ios::app) << "\n";
    EXPECT_FALSE(Scenario::parse(big, error));
    EXPECT_EQ(error, big.string() + ": larger than 1 MB, which no scenario is");
    // Skipped where the device does not exist. It never ends, so the limit has to be applied while
    // reading.
    if (std::filesystem::exists("/dev/urandom")) {
        EXPECT_FALSE(Scenario::parse("/dev/urandom", error)) << "reading stops instead of growing";
        EXPECT_EQ(error, "/dev/urandom: larger than 1 MB, which no scenario is");
    }

    // The length limit holds for comments too: this line has 5002 characters.
    EXPECT_EQ(run("frames 1\n# " + std::string(5000, 'x')), Scenario::kBadInput);
    EXPECT_EQ(parseError, "t.scn:2: line longer than 4096 characters");
    // The length is given because a plain literal would stop at the NUL: 9 characters for the
    // first line and 22 for the second make 31.
    EXPECT_EQ(run(std::string("frames 1\nexpect text Dial \"a\0b\"", 31)), Scenario::kBadInput);
    EXPECT_EQ(parseError, "t.scn:2: NUL byte in the line (not a text file?)");
    // A pipe nobody writes to is refused at once instead of waiting for ever.
    const auto pipe = dir / "pipe.scn";
    // Opening a pipe for reading normally blocks until somebody writes to it, so the parser must
    // look at the kind of file first. Without the pipe the next check would prove nothing, hence
    // the assert.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_FALSE(Scenario::parse(pipe, error));
    EXPECT_EQ(error, pipe.string() + ": is a pipe or socket, not a scenario file");
    std::filesystem::remove_all(dir);
}

TEST_F(ScenarioTest, CommandsDriveTheWorldAndExpectationsPass) {
    // Uses all four ways to name a target: object name, path, type: and static. Raise takes level
    // from 3 to 5, and a preference that was never written compares equal to 0.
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
    // The half second of "wait 0.5" takes 30 frames, and "frames 3" adds three.
    EXPECT_EQ(frames, 33);
}

// Vector fields read and write one component at a time; the object's placement is the type
// "Transform", read and written on the object itself.
TEST_F(ScenarioTest, SetWritesFieldsAndExpectReadsVectorComponents) {
    // The numbers are exact in binary, so comparing floats with == is sound here. Panel is never
    // moved, so Dial's local and world positions agree.
    EXPECT_EQ(run("set Dial Gauge.level 9\n"
                  "set Dial Gauge.speed -2.25\n"
                  "set Dial Gauge.armed true\n"
                  "set Dial Gauge.label \"two words\"\n"
                  "set Dial Gauge.aim.y 7.5\n"
                  "set Dial Transform.position.z 4\n"
                  "set Dial Transform.eulerAngles.y 90\n"
                  "expect field Dial Gauge.level == 9\n"
                  "expect field Dial Gauge.speed == -2.25\n"
                  "expect field Dial Gauge.armed == true\n"
                  "expect field Dial Gauge.label == \"two words\"\n"
                  "expect field Dial Gauge.aim.x == 1\n"
                  "expect field Dial Gauge.aim.y == 7.5\n"
                  "expect field Dial Transform.position.z == 4\n"
                  "expect field Dial Transform.localPosition.z == 4\n"
                  "expect field Dial Transform.eulerAngles.y == 90\n"),
              Scenario::kPassed)
        << parseError;
    // Reads the object directly as well, because a mistake shared by set and expect would cancel
    // out inside the script.
    SceneObject* dial = world.find("/Panel/Dial");
    EXPECT_FLOAT_EQ(dial->position().z, 4);
    EXPECT_FLOAT_EQ(dial->getComponent<Gauge>()->aim.z, 3);
    // Runs on the same world as before. The script is well formed and x was never set, so the
    // result is a failed expectation and not bad input.
    EXPECT_EQ(run("expect field Dial Transform.position.x > 1"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: expected Transform.position.x > 1, found 0"));
    // Parses, because the type and field exist; that Panel lacks the component only shows when the
    // line runs.
    EXPECT_EQ(run("set Panel Gauge.level 1"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: Panel has no Gauge component"));
}

TEST_F(ScenarioTest, FailedExpectationNamesFileLineExpectedAndFound) {
    EXPECT_EQ(run("frames 1\nexpect field Dial Gauge.level > 7\nframes 5"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:2: expected Gauge.level > 7, found 3"));
    EXPECT_EQ(frames, 1) << "the run stops at the failed line";
    EXPECT_EQ(run("expect active Hidden true"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: expected Hidden to be active, found inactive"));
    // Objects are looked up when the line runs, so an unknown name is a failed expectation and not
    // a parse error. The scene name is empty because the fixture builds its objects by hand.
    EXPECT_EQ(run("tap Ghost"), Scenario::kExpectFailed);
    EXPECT_TRUE(log::contains("t.scn:1: no object \"Ghost\" in scene \"\""));
    EXPECT_EQ(run("expect log \"never said\""), Scenario::kExpectFailed);
    // A value that is no int makes the line itself wrong, so this is bad input, although the field
    // and the object exist.
    EXPECT_EQ(run("expect field Dial Gauge.level == many"), Scenario::kBadInput);
}

} // namespace
