// Command-line flags: good values land in the options, bad ones give one clear error.
#include "engine/platform/command_line.h"

#include <gtest/gtest.h>

using namespace engine;

// Switches without a value, such as --headless and --dump-prefs, stand between flags that take
// one, so a flag that consumed a word too many or too few would upset those after it.
TEST(CommandLine, ReadsEveryFlag) {
    std::string error;
    auto c = parseCommandLine({"--headless", "--scene",  "MainMenu",     "--prefs-dir", "/tmp/p",
                               "--seed",     "42",       "--fps",        "30",          "--scenario",
                               "s.txt",      "--frames", "10",           "--log-file",  "l.txt",
                               "--window",   "800x600",  "--dump-prefs", "--safe-area", "80,0,44.5,24"},
                              error);
    // Ends the test on a parse failure, before the result is dereferenced, and prints the parser's
    // own message.
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->headless);
    EXPECT_EQ(c->scene, "MainMenu");
    EXPECT_EQ(c->prefsDir, "/tmp/p");
    EXPECT_EQ(c->seed, 42u);
    EXPECT_EQ(c->fps, 30);
    EXPECT_EQ(c->frames, 10);
    EXPECT_EQ(c->windowWidth, 800);
    EXPECT_EQ(c->windowHeight, 600);
    EXPECT_TRUE(c->dumpPrefs);
    // The insets keep the order they were typed in, left, top, right, bottom, and may be
    // fractions: 44.5 is not rounded.
    EXPECT_EQ(c->safeArea, (std::array<float, 4>{80, 0, 44.5f, 24}));
}

// The argument must be a string literal, since the message is built by joining adjacent literals:
// SAFE_AREA_ERROR("80,0,80") ends in: not "80,0,80".
#define SAFE_AREA_ERROR(v)                                                                                   \
    "--safe-area needs four window-pixel insets like 80,0,80,24 (each 0 to 4096), not \"" v "\""

// One flag feeds two settings. windowFps keeps what was typed, with -1 for no flag at all, while
// fps is the rate of the headless clock and must stay above zero for that clock to advance.
TEST(CommandLine, FpsZeroUnlimitsTheWindowButKeepsAHeadlessClock) {
    std::string error;
    auto unlimited = parseCommandLine({"--fps", "0", "--quality", "2"}, error);
    ASSERT_TRUE(unlimited) << error;
    // 0 means unlimited here and is a different answer from the -1 of a missing flag, so code that
    // reads windowFps has to tell the two apart.
    EXPECT_EQ(unlimited->windowFps, 0);
    EXPECT_EQ(unlimited->fps, 60) << "a headless run still steps its clock";
    EXPECT_EQ(unlimited->quality, 2);
    auto held = parseCommandLine({"--fps", "30"}, error);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(held->windowFps, 30);
    auto plain = parseCommandLine({}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->windowFps, -1) << "without --fps the display sets the pace";
    EXPECT_EQ(plain->quality, -1) << "without --quality the device's choice stands";
}

// 0 stands for "not given" in deviceMemoryMB. That is why the table of bad flags below refuses
// "--device-memory 0": it could not be told from leaving the flag out.
TEST(CommandLine, DeviceMemoryStandsInForThePlatformsFigure) {
    std::string error;
    auto small = parseCommandLine({"--headless", "--device-memory", "2999"}, error);
    ASSERT_TRUE(small) << error;
    EXPECT_EQ(small->deviceMemoryMB, 2999);
    auto plain = parseCommandLine({}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->deviceMemoryMB, 0) << "without the flag the platform says";
}

// Needs a string literal too. The upper limit is part of the text, so changing the limit in the
// parser means changing it here.
#define FRAMES_ERROR(v)                                                                                      \
    "--frames needs a whole number from 0 to 1000000 (--soak runs without end), not \"" v "\""

TEST(CommandLine, RejectsBadFlagsWithOneMessage) {
    // Each case pairs the arguments with the whole message. The big numbers sit just past integer
    // widths: 18446744073709551616 is 2^64, 9223372036854775808 is 2^63, and 4294967356 is 2^32 +
    // 60, which would pass as 60 if cut to 32 bits. An overlong value is quoted up to 200
    // characters and then "...". The option with a NUL byte is built with its length, 8, because a
    // plain literal would end at the NUL.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--seed", "-3"}, "--seed needs a whole number >= 0, not \"-3\""},
        {{"--fps", "-1"}, "--fps needs a whole number from 0 to 1000, not \"-1\""},
        {{"--quality", "3"}, "--quality needs 0, 1 or 2, not \"3\""},
        {{"--device-memory", "0"}, "--device-memory needs megabytes from 1 to 1048576, not \"0\""},
        {{"--device-memory", "4GB"}, "--device-memory needs megabytes from 1 to 1048576, not \"4GB\""},
        {{"--frames", "ten"}, FRAMES_ERROR("ten")},
        {{"--frames", "1000001"}, FRAMES_ERROR("1000001")},
        {{"--frames", "5", "--soak"}, "--soak and --frames cannot be used together"},
        {{"--scene", std::string(5000, 'x') + "\n", "--window", std::string(5000, '9')},
         "--window needs a size like 1280x720 (at least 320x240), not \"" + std::string(200, '9') + "...\""},
        {{std::string("--fr\0mes", 8)}, "unknown option \"--fr\\x00mes\""},
        {{"--window", "big"}, "--window needs a size like 1280x720 (at least 320x240), not \"big\""},
        // An empty name or path would silently mean the default: the player's real save folder.
        {{"--prefs-dir", ""}, "--prefs-dir needs a directory, not an empty value"},
        {{"--scene", ""}, "--scene needs a scene name, not an empty value"},
        {{"--content", ""}, "--content needs a directory, not an empty value"},
        {{"--scenario", ""}, "--scenario needs a file, not an empty value"},
        {{"--log-file", ""}, "--log-file needs a file, not an empty value"},
        {{"--audio-out", ""}, "--audio-out needs a .wav file, not an empty value"},
        {{"--prefs-dir", "--headless"}, "--prefs-dir needs a directory, not the option \"--headless\""},
        {{"--seed", ""}, "--seed needs a whole number >= 0, not \"\""},
        {{"--seed", "18446744073709551616"},
         "--seed needs a whole number >= 0, not \"18446744073709551616\""},
        {{"--fps", "4294967356"}, "--fps needs a whole number from 0 to 1000, not \"4294967356\""},
        {{"--frames", "-1"}, FRAMES_ERROR("-1")},
        {{"--frames", "9223372036854775808"}, FRAMES_ERROR("9223372036854775808")},
        {{"--safe-area", "80,0,80"}, SAFE_AREA_ERROR("80,0,80")},
        {{"--safe-area", "1,2,3,4,5"}, SAFE_AREA_ERROR("1,2,3,4,5")},
        {{"--safe-area", "-1,0,0,0"}, SAFE_AREA_ERROR("-1,0,0,0")},
        {{"--safe-area", "a,b,c,d"}, SAFE_AREA_ERROR("a,b,c,d")},
        {{"--safe-area"}, "--safe-area needs four insets L,T,R,B"},
    };
    // The error string is new for each case, so a message left by one case cannot satisfy the
    // next.
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, error));
        EXPECT_EQ(error, message);
    }
}

// The caller passes the game's flags as a third argument. They are parsed beside the engine's own
// and land in gameOptions under the name without dashes.
TEST(CommandLine, TheGamesOwnFlagsTakeOneOfTheirChoices) {
    // Name, allowed values and help text; the values also appear, joined by "|", in the error
    // messages and the usage text.
    const std::vector<GameOption> own{{"ads", {"none", "house"}, "who fills the ads"}};
    std::string error;
    auto line = parseCommandLine({"--headless", "--ads", "house"}, error, own);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->gameOptions.at("ads"), "house");
    // A flag that is not given leaves no entry, not even its first choice, so readers of
    // gameOptions must cope with a missing key.
    EXPECT_TRUE(parseCommandLine({}, error, own)->gameOptions.empty());
    EXPECT_FALSE(parseCommandLine({"--ads", "some"}, error, own));
    EXPECT_EQ(error, "--ads needs one of none|house, not \"some\"");
    EXPECT_FALSE(parseCommandLine({"--ads"}, error, own));
    // With no value to quote, the message stops after the choices instead of adding the "not"
    // part.
    EXPECT_EQ(error, "--ads needs one of none|house");
    EXPECT_FALSE(parseCommandLine({"--ads", "house"}, error)) << "unknown to a game without the flag";
    // Searches for the whole line, so the indent, the five spaces before the help text and the
    // line end all count.
    EXPECT_NE(usageText("motocity", own).find("  --ads none|house     who fills the ads\n"),
              std::string::npos);
}
