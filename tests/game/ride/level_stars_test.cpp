// Stars: what a completed level earns (finished, under par, clean), what a light run costs, the
// bonus paid once per star, the best kept in the save, the content a level must carry, and where
// NEXT goes after each mode's last level.
#include "ride_fixture.h"

#include "game/core/level_stars.h"

#include <algorithm>

namespace ridetest {
namespace {

// One row of the table: seconds ridden up to the finish line, what went wrong on the way, the
// stars expected, and a phrase printed when the row fails.
struct StarCase {
    float ridden;
    bool ruleBroken, redLight, crashed;
    int stars;
    const char* why;
};

class StarsTest : public RideTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarsTest, AreEarnedByTheParTimeAndACleanRide) {
    const StarCase c = GetParam();
    store.setInt("Coins", 0);
    store.setInt("SelectedLevel", 2); // rules level 2: par 30 s, reward 120
    // Set through the hook because build() writes 0 first and then calls configure. With a reward
    // of 120, a bonus of 50 is expected to pay 60 for a star, so it acts as a percentage.
    configure = [](GameManger* g) { g->starBonus = 50; };
    build();
    frames(1);
    manager->WearHelmet();
    frames(1);
    if (c.ruleBroken) manager->ShowBrokenRule("No entry");
    if (c.redLight) manager->NoteRedLight("Crossed on a red light");
    if (c.crashed) manager->NoteCrash("Crashed");
    // For the 29.9 row this runs 1495 frames of 0.02 s. With the single frame after the helmet
    // that is 29.92 s, still under the par of 30.
    seconds(c.ridden);
    // The time must be taken here. In the 29.9 row the extra second before completion brings the
    // total to 30.92 s, over par, yet three stars are expected.
    manager->NoteFinishLine();
    seconds(1); // the completion comes a second after the line
    manager->LevelCompleted();

    EXPECT_EQ(store.getInt("Stars02"), c.stars) << c.why;
    // The first star pays nothing extra: one star gives 120, two give 180 and three give 240. The
    // save starts with no stars for this level, so all the stars count as new.
    EXPECT_EQ(manager->earnedCoins, 120 + (c.stars - 1) * 60) << c.why;
    EXPECT_EQ(store.getInt("Coins"), manager->earnedCoins) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Rides, StarsTest,
                         ::testing::Values(StarCase{20, false, false, false, 3, "under par, clean"},
                                           StarCase{29.9f, false, false, false, 3, "just under par"},
                                           StarCase{31, false, false, false, 2, "over par, clean"},
                                           StarCase{20, true, false, false, 2, "a rule broken"},
                                           StarCase{20, false, false, true, 2, "a fall off the course"},
                                           StarCase{40, true, false, false, 1, "over par, a rule broken"},
                                           StarCase{20, false, true, false, 1,
                                                    "a light run costs both top stars"}));

TEST_F(RideTest, TheBestStarsAreKeptAndTheirBonusIsPaidOnce) {
    store.setInt("Coins", 0);
    store.setInt("SelectedLevel", 2);
    configure = [](GameManger* g) { g->starBonus = 50; };
    build();
    frames(1);
    // Rides the same level again with the same controller and store, so the stars saved by one
    // call are what the next is compared with. The order of the three calls below is therefore
    // part of the test.
    auto ride = [&](float s) {
        manager->currentMode = 0;
        manager->currentLevel = 2;
        manager->CheckModeLevel();
        manager->WearHelmet();
        frames(1);
        seconds(s);
        manager->LevelCompleted();
        return manager->earnedCoins;
    };
    EXPECT_EQ(ride(40), 120 + 60) << "two stars: the reward and one star's bonus";
    EXPECT_EQ(ride(10), 120 + 60) << "the third star pays its bonus";
    EXPECT_EQ(ride(40), 120) << "a worse ride keeps the best and pays the reward";
    EXPECT_EQ(store.getInt("Stars02"), 3);
    // build() leaves this field unset, so the rides above also cover completion without it.
    EXPECT_EQ(manager->levelStars, nullptr);
}

TEST_F(RideTest, ASavedStarCountOutOfRangeReadsAsNoneWithOneWarning) {
    // -1 and 4 lie just outside the range of 0 to 3 on either side.
    for (int bad : {-1, 4, 99}) {
        store.setInt("Stars17", bad);
        // Clears the warnings of earlier values. The two reads that follow must then leave exactly
        // one line between them.
        log::clear();
        EXPECT_EQ(game::stars::saved(1, 7), 0) << bad;
        EXPECT_EQ(game::stars::saved(1, 7), 0) << bad;
        const std::string line = "Stars17 " + std::to_string(bad) + " is not a star count (0-3); reading 0";
        EXPECT_EQ(std::count_if(log::lines().begin(), log::lines().end(),
                                [&](const std::string& l) { return l.find(line) != std::string::npos; }),
                  1)
            << bad;
    }
    store.setInt("Stars17", 2);
    EXPECT_EQ(game::stars::saved(1, 7), 2);
    EXPECT_EQ(game::stars::text(2), "\u2605\u2605\u2606");
}

TEST_F(RideTest, ALevelWithoutParTimeLimitOrRewardIsAContentErrorNamingIt) {
    // The hook runs when the levels are complete but the controller is not yet attached, so its
    // check at creation sees these values.
    configure = [](GameManger* g) {
        g->modeInfo[1].levels[4]->getComponent<game::LevelElements>()->parTime = 0;
        g->modeInfo[3].levels[2]->getComponent<game::LevelElements>()->timer = -5;
        g->modeInfo[4].levels[1]->getComponent<game::LevelElements>()->maxSpeed = 0;
        g->levelReward[6] = 0;
        // Leaves nine rewards, indexes 0 to 8. Level 9 then has none in any mode with ten levels,
        // and the list is shared, so one gap concerns several modes.
        g->levelReward.pop_back(); // no reward for level 9
    };
    build();
    EXPECT_TRUE(log::contains("Mode1 level 4 (M1L4): par time missing or not positive"));
    EXPECT_TRUE(log::contains("Mode3 level 2 (M3L2): time limit missing or not positive"));
    EXPECT_TRUE(log::contains("Mode4 level 1 (M4L1): speed limit missing or not positive"));
    EXPECT_TRUE(log::contains("Mode0 level 6 (M0L6): reward missing or not positive"));
    EXPECT_TRUE(log::contains("Mode2 level 9 (M2L9): reward missing or not positive"));
    EXPECT_FALSE(log::contains("Mode0 level 4 (M0L4)"));
}

TEST_F(RideTest, QuickRideNextOpensEachLevelInTurnThenTheMenu) {
    store.setInt("SelectedMode", 2);
    game::GameConstants::quickRideLevel = 0;
    build();
    frames(1);
    // Nine passes, levels 0 to 8; the last level is finished after the loop because its Next leads
    // elsewhere.
    for (int level = 0; level < kLevels - 1; ++level) {
        ASSERT_EQ(manager->currentLevel, level);
        EXPECT_TRUE(levelRoot(2, level)->activeSelf());
        manager->LevelCompleted();
        manager->Next();
        EXPECT_EQ(game::GameConstants::quickRideLevel, level + 1);
    }
    EXPECT_EQ(manager->currentLevel, kLevels - 1);
    manager->LevelCompleted();
    manager->Next();
    EXPECT_EQ(game::GameConstants::quickRideLevel, 0) << "the next quick ride starts over";
    // The scene name is read after another frame, which gives the requested load time to happen.
    frames(1);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

} // namespace
} // namespace ridetest
