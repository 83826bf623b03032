// Command-line flags: good values land in the options, bad ones give one clear error.
#include "engine/platform/command_line.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(CommandLine, ReadsEveryFlag) {
    std::string error;
    auto c = parseCommandLine({"--headless", "--scene", "MainMenu", "--prefs-dir", "/tmp/p", "--seed", "42",
                               "--fps", "30", "--scenario", "s.txt", "--frames", "10", "--log-file", "l.txt",
                               "--window", "800x600", "--dump-prefs"},
                              error);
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
}

TEST(CommandLine, FpsZeroUnlimitsTheWindowButKeepsAHeadlessClock) {
    std::string error;
    auto unlimited = parseCommandLine({"--fps", "0", "--quality", "2"}, error);
    ASSERT_TRUE(unlimited) << error;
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

TEST(CommandLine, RejectsBadFlagsWithOneMessage) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--scene"}, "--scene needs a scene name"},
        {{"--seed", "-3"}, "--seed needs a whole number >= 0, not \"-3\""},
        {{"--fps", "-1"}, "--fps needs a whole number from 0 to 1000, not \"-1\""},
        {{"--quality", "3"}, "--quality needs 0, 1 or 2, not \"3\""},
        {{"--frames", "ten"}, "--frames needs a whole number >= 0, not \"ten\""},
        {{"--window", "big"}, "--window needs a size like 1280x720 (at least 320x240), not \"big\""},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, error));
        EXPECT_EQ(error, message);
    }
}
