// Level outcomes: the reward paid once, progress recorded per mode, the level-number text, the
// double-coins payment, the panel buttons, the respawn and the new-bike check.
#include "ride_fixture.h"
#include "tests/game/crash_at_commit.h"

namespace ridetest {
namespace {

// One finished level: the mode and level index, the progress key with the value saved before and
// the value expected after, and the text the panel must show. The key is part of the row because
// modes keep their progress under different keys.
struct CompletionCase {
    int mode, level;
    const char* key;
    int before;
    int after;
    const char* shown;
};

class CompletionTest : public RideTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionTest, RecordsProgressByModeAndPaysTheRewardOnce) {
    const CompletionCase c = GetParam();
    store.setInt("Coins", 500);
    store.setInt(c.key, c.before);
    build();
    frames(1);
    // Mode and level are put straight into the manager after the first frame, so one build can
    // stand for any row without going through the saved selection.
    manager->currentMode = c.mode;
    manager->currentLevel = c.level;
    // Opened by hand, so that the inactive check after the call can pass only if LevelCompleted
    // closed the level.
    levelRoot(c.mode, c.level)->setActive(true);

    manager->LevelCompleted();

    EXPECT_EQ(store.getInt(c.key), c.after);
    EXPECT_EQ(manager->levelCompleted->text, c.shown);
    // The reward is 100 plus 10 for each step of the level index. Level 4 earns 140, so a balance
    // of 500 becomes 640; level 0 still earns 100.
    EXPECT_EQ(manager->earnedCoins, 100 + 10 * c.level);
    EXPECT_EQ(store.getInt("Coins"), 500 + 100 + 10 * c.level);
    EXPECT_EQ(manager->earnedCoinsTxt->text, std::to_string(100 + 10 * c.level));
    EXPECT_TRUE(manager->levelComplete->activeSelf());
    EXPECT_FALSE(levelRoot(c.mode, c.level)->activeSelf());
    EXPECT_FALSE(manager->bike->activeSelf());
    EXPECT_TRUE(manager->isWin);
    EXPECT_FALSE(manager->isGameStarted);
    EXPECT_FLOAT_EQ(bodyOf(0)->drag, 5);
    EXPECT_TRUE(log::contains("Pre Coins500"));
    EXPECT_TRUE(log::contains("Post Coins = " + std::to_string(600 + 10 * c.level)));
}

// Modes 1 and 2 share the StuntLevel key. In modes 0 to 3 the panel shows the index plus one in
// two digits, so 4 gives "05" and 9 gives "10"; in mode 4 it shows the index itself, so 5 gives
// "05". The rows with a higher saved value, such as 7 against a new 5, prove that a replayed level
// does not take progress away.
INSTANTIATE_TEST_SUITE_P(
    Modes, CompletionTest,
    ::testing::Values(CompletionCase{0, 4, "RulesLevel", 2, 5, "05"},    // raises rules progress
                      CompletionCase{0, 4, "RulesLevel", 7, 7, "05"},    // never lowers it
                      CompletionCase{0, 0, "RulesLevel", 0, 1, "01"},    //
                      CompletionCase{0, 9, "RulesLevel", 3, 3, "10"},    // the last level saves nothing
                      CompletionCase{1, 2, "StuntLevel", 1, 3, "03"},    //
                      CompletionCase{1, 2, "StuntLevel", 8, 8, "03"},    //
                      CompletionCase{2, 2, "StuntLevel", 8, 8, "03"},    // the quick ride never lowers it
                      CompletionCase{3, 2, "CheckPointLvl", 5, 3, "03"}, // the next one, even when lower
                      CompletionCase{4, 5, "SpeedCheck", 5, 6, "05"},    // 6 ends the speed checks
                      CompletionCase{4, 1, "SpeedCheck", 1, 2, "01"}));

TEST_F(RideTest, TheRewardAndItsProgressAreSavedTogetherWhenTheGameDiesAtAnyCommit) {
    build();
    frames(1);
    manager->currentMode = 0;
    manager->currentLevel = 4;
    levelRoot(0, 4)->setActive(true);
    // The first list is the state before the reward and the second the state after it: 500 + 100 +
    // 10 * 4 = 640, and progress 5. Either pair may survive a death, but not a mixture: coins with
    // the old progress or progress without its coins would mean that the two were saved
    // separately.
    gametest::expectAllOrNothing({{"Coins", 500}, {"RulesLevel", 2}}, {{"Coins", 640}, {"RulesLevel", 5}},
                                 [&] { manager->LevelCompleted(); });
}

// A level whose reward cannot be saved, at any of its writes, keeps none of it: the panel shows no coins
// earned.
TEST_F(RideTest, ARewardThatCannotBeSavedShowsNoCoinsAndKeepsTheProgressAsSaved) {
    build();
    frames(1);
    levelRoot(0, 4)->setActive(true);
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 500}, {"RulesLevel", 2}},
        [&] {
            // Set inside the action, because it runs again for each failing write and must start
            // from the same level whatever the run before left in the manager.
            manager->currentMode = 0;
            manager->currentLevel = 4;
            manager->LevelCompleted();
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            // The saved file decides which outcome is expected. Any balance other than 500 counts
            // as paid, and then both values must be the new ones, so a half-saved reward fails one
            // of the two checks below.
            const bool paid = file.getInt("Coins") != 500;
            EXPECT_EQ(file.getInt("Coins"), paid ? 640 : 500);
            EXPECT_EQ(file.getInt("RulesLevel"), paid ? 5 : 2);
            // The values the running game sees must equal those in the file, or the player would
            // ride on with progress that is gone after a restart. Stars04 has no expected value
            // here; it just has to agree on both sides.
            for (const char* k : {"Coins", "RulesLevel", "Stars04"})
                EXPECT_EQ(game.getInt(k), file.getInt(k)) << k;
            EXPECT_EQ(manager->earnedCoinsTxt->text, paid ? "140" : "0");
        });
    // Guards against an empty pass: without failing writes the checks above would prove nothing.
    EXPECT_GE(points, 2);
    RecordProperty("fault points", points);
}

TEST_F(RideTest, LastLevelOfRulesAndThirdModeReturnsToLevelOne) {
    build();
    frames(1);
    // The level is set again in each pass, because completing the last level moves currentLevel
    // back to 1.
    for (int mode : {0, 2}) {
        manager->currentMode = mode;
        manager->currentLevel = kLevels - 1;
        manager->LevelCompleted();
        EXPECT_EQ(manager->currentLevel, 1) << mode;
    }
    EXPECT_EQ(game::GameConstants::currentRuleLevel, 1);
    EXPECT_EQ(game::GameConstants::currentStuntLevel, 1);
    // Mode 1 comes last because it changes the same currentStuntLevel that was just checked to be
    // 1. Here the last level is kept instead of going back to level one.
    manager->currentMode = 1;
    manager->currentLevel = kLevels - 1;
    manager->LevelCompleted();
    EXPECT_EQ(game::GameConstants::currentStuntLevel, kLevels - 1);
    EXPECT_EQ(store.getInt("StuntLevel"), 0) << "the last stunt level saves nothing";
}

TEST_F(RideTest, DoubleCoinsPaysTheRewardOnceMoreAndShowsTheSum) {
    store.setInt("Coins", 500);
    store.setInt("SelectedLevel", 3);
    build();
    frames(1);
    manager->LevelCompleted();
    // 500 plus the reward of level 3, which is 100 + 30. The test stops here if this is wrong,
    // since the sums further down build on it.
    ASSERT_EQ(store.getInt("Coins"), 630);

    // Pressed before any video has been loaded: nothing is requested and the reward type is still
    // time, so a later reward cannot be taken for coins.
    manager->CoinsDoubleLevelComplete();
    EXPECT_EQ(kits::ads::AdAgent::shared().counters().rewardedVideoShowRequests, 0) << "no video, no request";
    EXPECT_EQ(game::GameConstants::rewardType, game::RewardType::time);

    // Filling has to be switched on before the load is asked for, so that the load finds a video
    // and the second press can show it.
    kits::ads::Simulation fills;
    fills.rewardedVideoFills = true;
    kits::ads::AdAgent::shared().setSimulation(fills);
    kits::ads::AdAgent::shared().loadRewardedVideo();
    manager->CoinsDoubleLevelComplete();
    EXPECT_EQ(game::GameConstants::rewardType, game::RewardType::coins);
    EXPECT_EQ(kits::ads::AdAgent::shared().counters().rewardedVideosShown, 1);
    EXPECT_TRUE(kits::ads::AdAgent::shared().isRewardedVideoAvailable()) << "the next one is asked for";

    manager->double_Coins_Panel->setActive(true);
    // Called directly to confirm the payment. It adds earnedCoins once more, 630 + 130 = 760,
    // while the label shows both payments together, 260. The field itself stays at 130, so the
    // label is a sum and not a copy of it.
    manager->Ok_DoubleCoins();
    EXPECT_EQ(store.getInt("Coins"), 760);
    EXPECT_EQ(manager->earnedCoinsTxt->text, "260");
    EXPECT_EQ(manager->earnedCoins, 130);
    EXPECT_FALSE(manager->double_Coins_Panel->activeSelf());
}

TEST_F(RideTest, LevelFailedClosesTheLevelAndPaysNothing) {
    store.setInt("Coins", 500);
    store.setInt("SelectedLevel", 2);
    build();
    frames(1);
    manager->LevelFailed();
    EXPECT_TRUE(manager->levelFailPanel->activeSelf());
    EXPECT_FALSE(manager->bike->activeSelf());
    EXPECT_FALSE(levelRoot(0, 2)->activeSelf());
    EXPECT_FALSE(manager->isGameStarted);
    EXPECT_FALSE(manager->gamePlayUI->activeSelf());
    EXPECT_EQ(store.getInt("Coins"), 500);
    EXPECT_TRUE(log::contains("Current Mode = 0Current Level = 2"));
}

TEST_F(RideTest, OutcomesShowAnInterstitialOnlyWhenOneIsReady) {
    build();
    frames(1);
    manager->LevelFailed();
    EXPECT_EQ(kits::ads::AdAgent::shared().counters().interstitialShowRequests, 0);
    // Filling and loading come after the failure, so the one interstitial counted at the end can
    // only belong to the completion.
    kits::ads::Simulation fills;
    fills.interstitialFills = true;
    kits::ads::AdAgent::shared().setSimulation(fills);
    kits::ads::AdAgent::shared().loadInterstitial();
    manager->LevelCompleted();
    EXPECT_EQ(kits::ads::AdAgent::shared().counters().interstitialsShown, 1);
}

TEST_F(RideTest, NextOpensTheFollowingLevelInTheSameScene) {
    store.setInt("SelectedLevel", 3);
    build();
    frames(1);
    manager->LevelCompleted();
    manager->Next();

    EXPECT_EQ(store.getInt("SelectedLevel"), 4);
    EXPECT_EQ(manager->currentLevel, 4);
    EXPECT_FALSE(manager->levelComplete->activeSelf());
    EXPECT_FALSE(levelRoot(0, 3)->activeSelf());
    EXPECT_TRUE(levelRoot(0, 4)->activeSelf());
    EXPECT_TRUE(manager->bike->activeSelf());
    // Compared exactly, which works because no frame runs between Next and this check and physics
    // has had no chance to move the bike.
    EXPECT_EQ(manager->bike->position(), levelOf(0, 4)->startPoint->position());
    EXPECT_TRUE(manager->isGameStarted);
    EXPECT_FALSE(manager->isWin);
    EXPECT_TRUE(log::contains("Current Level=>3"));
}

TEST_F(RideTest, NextAfterLevelNineGoesToTheMainMenuSavingNothing) {
    store.setInt("SelectedLevel", 9);
    build();
    frames(1);
    manager->LevelCompleted();
    manager->Next();
    // Read before the next frame lets the scene change happen: with no level after index 9, the
    // saved selection must still be 9.
    EXPECT_EQ(store.getInt("SelectedLevel"), 9);
    frames(1);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

TEST_F(RideTest, NextInFreeRideReturnsToASpawnPoint) {
    game::GameConstants::freemode = 1;
    build();
    frames(2);
    manager->triggeredMode = 3;
    // Opens a mode 3 level from inside the free ride, so that the completion and Next have
    // something to lead back from. Completion resets the selected mode to 0, and Next then puts
    // the manager's own mode back to 0.
    manager->OpenModesInEnv();
    manager->LevelCompleted();
    EXPECT_EQ(game::GameConstants::currentSelectedMode, 0);
    manager->Next();
    EXPECT_EQ(manager->currentMode, 0);
    EXPECT_TRUE(manager->bike->activeSelf());
    // Any entry of the list is a valid place to return to, so the test looks for a match with one
    // of them instead of naming it.
    bool atSpawn = false;
    for (const auto& spot : manager->randomSpawnPos)
        atSpawn |= manager->bike->position() == spot->position();
    EXPECT_TRUE(atSpawn);
    EXPECT_TRUE(manager->checkpointLvlsContainer->activeSelf());
}

TEST_F(RideTest, RestartReloadsTheRidingSceneAndReportsIt) {
    store.setInt("SelectedLevel", 3);
    build();
    frames(1);
    manager->LevelCompleted();
    // Stopped as in a pause, so that the value 1 afterwards proves the restart sets the clock
    // going. Left at 0, the reloaded scene would stand still.
    world.time().timeScale = 0;
    manager->ReStartButtonClick();
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_EQ(game::GameConstants::currentRuleLevel, 3);
    EXPECT_EQ(game::GameConstants::currentStuntLevel, 3);
    const auto& events = kits::analytics::AnalyticsAgent::shared().events();
    // back() on an empty list is undefined, so the test has to stop here if nothing was reported.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Current Level 3is Restarted");
    frames(1);
    EXPECT_EQ(world.sceneName(), "GamePlayFinal");
}

TEST_F(RideTest, MainMenuButtonClicksAndLoadsTheMenu) {
    build();
    frames(1);
    world.time().timeScale = 0;
    // The volume is lowered, the clock stopped and the last effect cleared first, so that each
    // check below can pass only through what Main_Menu does.
    AudioListener::setVolume(0.2f);
    clearEffect();
    manager->Main_Menu();
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_FLOAT_EQ(AudioListener::getVolume(), 1);
    EXPECT_EQ(effect(), sound->buttonClick.get());
    frames(1);
    EXPECT_EQ(world.sceneName(), "MainMenu");
}

TEST_F(RideTest, RespawnPrefersTheSingleRespawnPointAndFreezesTheBike) {
    store.setInt("SelectedLevel", 2);
    build();
    frames(1);
    game::LevelElements* level = levelOf(0, 2);
    SceneObject* fallback = world.createObject("RespawnPoint");
    fallback->setPosition({7, 0, 7});
    SceneObject* a = world.createObject("A");
    a->setPosition({1, 0, 1});
    SceneObject* b = world.createObject("B");
    b->setPosition({2, 0, 2});

    struct Case {
        std::vector<Ref<SceneObject>> points;
        Vec3 expected;
    };
    // The list is used only when it holds exactly one point. None or two lead to the single
    // RespawnPoint at (7, 0, 7), and one leads to that point, (1, 0, 1).
    const Case cases[] = {{{}, {7, 0, 7}}, {{a}, {1, 0, 1}}, {{a, b}, {7, 0, 7}}};
    level->RespawnPoint = fallback;
    for (const Case& c : cases) {
        level->respawningPoints = c.points;
        // Each respawn leaves the bike frozen, so it is released again here. Without this and the
        // check after the frame, the frozen state asserted below could be left over from the round
        // before.
        manager->WearHelmet();
        frames(1);
        ASSERT_FALSE(bodyOf(0)->isKinematic);
        manager->ReSpawnAtCheckPoint();
        EXPECT_EQ(manager->bike->position(), c.expected) << c.points.size();
        EXPECT_TRUE(bodyOf(0)->isKinematic);
        EXPECT_FALSE(controllerOf(0)->activeControl);
    }
    EXPECT_TRUE(log::contains("0counter"));

    // Free ride: a level opened from a zone respawns on its own course; the open city at a spawn point.
    game::GameConstants::freemode = 1;
    // In free ride isGameStarted makes the choice: while it is true the level's own single point
    // is used, and once it is false the bike goes to one of the spawn points.
    level->respawningPoints = {a};
    manager->isGameStarted = true;
    manager->ReSpawnAtCheckPoint();
    EXPECT_EQ(manager->bike->position(), (Vec3{1, 0, 1}));
    manager->isGameStarted = false;
    manager->ReSpawnAtCheckPoint();
    bool atSpawn = false;
    for (const auto& spot : manager->randomSpawnPos)
        atSpawn |= manager->bike->position() == spot->position();
    EXPECT_TRUE(atSpawn) << "the open city respawns at a spawn point";
}

TEST_F(RideTest, NewBikeCountdownAppearsTwoSecondsAfterLoadWhileABikeIsLocked) {
    build();
    frames(1);
    // The two waits enclose the two-second delay: after 1.9 s the countdown must still be hidden,
    // after 2.1 s it must be visible.
    seconds(1.9f);
    EXPECT_FALSE(manager->TimmerForNewBike->activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(manager->TimmerForNewBike->activeSelf());
    EXPECT_TRUE(manager->TimeManager->activeSelf());
    EXPECT_TRUE(log::contains("Car Number which is unlocked = 1"));

    manager->ShowUnlockBikeButton();
    EXPECT_FALSE(manager->TimmerButton->activeSelf());
    EXPECT_TRUE(manager->UnlockBikeButton->activeSelf());
    EXPECT_TRUE(log::contains("Calls"));
}

TEST_F(RideTest, NewBikeCountdownNeverAppearsWithEveryBikeOwned) {
    // All fifteen bikes are marked as owned before the scene is built, so the check made after
    // loading finds none left to unlock. Three seconds then go well past its two-second delay.
    for (int b = 0; b < 15; ++b)
        store.setInt(game::key("Car", b), 1);
    build();
    seconds(3);
    EXPECT_FALSE(manager->TimmerForNewBike->activeSelf());
    EXPECT_FALSE(manager->TimeManager->activeSelf());
}

} // namespace
} // namespace ridetest
