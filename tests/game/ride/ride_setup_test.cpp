// The ride controller's set-up: the saved selection it reads (and survives when damaged), the
// frozen bike at the level start, the start sequence, free ride and the settings sliders.
#include "ride_fixture.h"

#include "engine/audio/audio_source.h"

namespace ridetest {
namespace {

// Bike index 1 differs from mode 0, level 2 and rider 2, so a controller that read the bike from
// one of the other keys would fail the identity checks. The keys are stored before build() because
// the set-up reads them while the scene comes up.
TEST_F(RideTest, OpensTheSavedLevelWithTheSavedBikeAndRiderFrozenAtTheStart) {
    store.setInt("SelectedMode", 0);
    store.setInt("SelectedLevel", 2);
    store.setInt("SelectedBike", 1);
    store.setInt("SelectedChar", 2);
    build();
    frames(1);

    EXPECT_EQ(manager->bike.get(), bikeObject(1));
    EXPECT_TRUE(bikeObject(1)->activeSelf());
    EXPECT_EQ(pedals->Bike.get(), bodyOf(1)) << "the pedals get the chosen bike's body";
    EXPECT_FALSE(manager->minimap->activeSelf());
    EXPECT_EQ(manager->currentMode, 0);
    EXPECT_EQ(manager->currentLevel, 2);
    EXPECT_TRUE(levelRoot(0, 2)->activeSelf());
    EXPECT_TRUE(manager->isGameStarted);
    EXPECT_EQ(dresser->jacketMat->mainTexture, dresser->jackets[2]);
    EXPECT_EQ(dresser->kneepadMat->mainTexture, dresser->kneepads[2]);

    // The position must match exactly, while the rotation is compared as an angle with a small
    // tolerance, since working out an angle between two rotations brings rounding with it.
    SceneObject* start = levelOf(0, 2)->startPoint.get();
    EXPECT_EQ(bikeObject(1)->position(), start->position());
    EXPECT_NEAR(angleBetween(bikeObject(1)->rotation(), start->rotation()), 0.0f, 0.01f);
    // Frozen means two things together: a kinematic body, which forces and gravity do not move,
    // and a controller that takes no input. WearHelmet() has to undo both.
    EXPECT_TRUE(bodyOf(1)->isKinematic);
    EXPECT_FALSE(controllerOf(1)->activeControl);
    EXPECT_EQ(playerOf(1)->count, 0);

    EXPECT_TRUE(manager->levelObjective->activeSelf());
    EXPECT_FALSE(manager->gamePlayUI->activeSelf());
    EXPECT_EQ(manager->levelObjectiveText->text, "Objective 0/2");
    EXPECT_EQ(manager->level_icon->sprite, levelOf(0, 2)->lvl_icon);
    // These two groups belong to free ride and must be hidden while a level is open.
    EXPECT_FALSE(manager->checkpointLvlsContainer->activeSelf());
    EXPECT_FALSE(manager->speedCheckContainer->activeSelf());
    EXPECT_FALSE(manager->double_Coins_Panel->activeSelf());
    EXPECT_FALSE(playerOf(1)->leftBlinker->activeSelf()) << "every lamp starts off";
    EXPECT_FALSE(playerOf(1)->FrontRightBlinker->activeSelf());
    // The controller takes its lamp references from the chosen bike's PlayerController. If it kept
    // those of another bike, the indicator buttons would switch lamps on a bike that is not
    // ridden.
    EXPECT_EQ(manager->FrontrightBlinker.get(), playerOf(1)->FrontRightBlinker.get());
    EXPECT_FALSE(manager->blinkerL->activeSelf());
    // The log texts are matched as they stand, missing spaces included, so rewording them in the
    // controller breaks this test.
    EXPECT_TRUE(log::contains("Prefs is1"));
    EXPECT_TRUE(log::contains("currentMode=>0Selected Level=>2"));
    EXPECT_TRUE(log::contains("Bike=>Bike1"));

    // Ten more frames without WearHelmet() show that the release does not come from time passing.
    frames(10);
    EXPECT_TRUE(bodyOf(1)->isKinematic) << "the bike waits for the helmet button";
}

// The bad values cover both ends of the range: 9, 42 and 99 lie past the end and -3 lies below
// zero. Each selection falls back to index 0 and the scene still opens, so a damaged store never
// reaches an array access.
TEST_F(RideTest, DamagedSelectionFallsBackToTheFirstEntryWithWarnings) {
    store.setInt("SelectedMode", 9);
    store.setInt("SelectedLevel", 42);
    store.setInt("SelectedBike", 99);
    store.setInt("SelectedChar", -3);
    build();
    frames(1);

    EXPECT_EQ(manager->currentMode, 0);
    EXPECT_EQ(manager->bike.get(), bikeObject(0));
    EXPECT_EQ(manager->currentLevel, 0);
    EXPECT_TRUE(levelRoot(0, 0)->activeSelf());
    EXPECT_EQ(dresser->jacketMat->mainTexture, dresser->jackets[0]);
    // A warning must name both the key and the rejected value, so that four damaged keys can be
    // told apart in the log.
    for (const char* expected : {"SelectedMode 9", "SelectedLevel 42", "SelectedBike 99", "SelectedChar -3"})
        EXPECT_TRUE(logged(expected)) << expected;
}

// One mode with the store key that holds its level. The value serves twice, as the number saved
// under the key and as the level expected to open; resetShown is the expected state of the reset
// button.
struct ModeCase {
    int mode;
    const char* key;
    int value;
    bool resetShown;
};

class RideModeTest : public RideTest, public ::testing::WithParamInterface<ModeCase> {};

// Modes 3 and 4 keep their progress under keys of their own. For mode 3, CheckPointLvl is set to 2
// and SelectedLevel is left unset, so level 2 can open only if the controller picks the key by
// mode.
TEST_P(RideModeTest, ProgressKeysPickTheLevelOfTheirModes) {
    const ModeCase c = GetParam();
    store.setInt("SelectedMode", c.mode);
    store.setInt(c.key, c.value);
    build();
    frames(1);
    EXPECT_EQ(manager->currentMode, c.mode);
    EXPECT_EQ(manager->currentLevel, c.value);
    EXPECT_TRUE(levelRoot(c.mode, c.value)->activeSelf());
    EXPECT_EQ(manager->resetBikeButton->activeSelf(), c.resetShown);
    EXPECT_EQ(manager->levelObjective->activeSelf(), c.mode != 2);
    // Modes 1 and 3 run through checkpoints: len holds their number, 3 in these levels, and at the
    // start just the first is shown. The next ones open as the bike passes the one before.
    if (c.mode == 1 || c.mode == 3) {
        EXPECT_EQ(manager->len, 3);
        const auto& cps = levelOf(c.mode, c.value)->checkPoints;
        EXPECT_TRUE(cps[0]->activeSelf());
        EXPECT_FALSE(cps[1]->activeSelf());
        EXPECT_FALSE(cps[2]->activeSelf());
    }
    // Mode 1 hides the whole icon object, unlike mode 0, where the icon shows the level's sprite.
    if (c.mode == 1) {
        EXPECT_FALSE(manager->level_icon->object().activeSelf());
    }
}

// The saved values 3, 2, 5 and 7 are all different from zero, so a silent fallback to the first
// level would fail in each case.
INSTANTIATE_TEST_SUITE_P(Modes, RideModeTest,
                         ::testing::Values(ModeCase{1, "SelectedLevel", 3, true},
                                           ModeCase{3, "CheckPointLvl", 2, false},
                                           ModeCase{4, "SpeedCheck", 5, false},
                                           ModeCase{0, "SelectedLevel", 7, true}));

// WearHelmet() only starts the release; the body, the controls and the map change during the next
// frame. Bike 0 is checked because no bike is saved here and a missing key selects the first one.
TEST_F(RideTest, HelmetButtonReleasesTheBikeOnALaterFrame) {
    store.setInt("SelectedLevel", 3);
    build();
    frames(1);
    // The hand brake is pulled beforehand, so the later check proves that the start sequence lets
    // it go.
    controllerOf(0)->brake = true;

    manager->WearHelmet();
    EXPECT_TRUE(bodyOf(0)->isKinematic) << "the release waits a frame";
    EXPECT_FALSE(manager->gamePlayUI->activeSelf());
    frames(1);
    EXPECT_FALSE(bodyOf(0)->isKinematic);
    EXPECT_TRUE(manager->gamePlayUI->activeSelf());
    EXPECT_TRUE(manager->minimap->activeSelf()) << "the ride starts with its map";
    EXPECT_FALSE(controllerOf(0)->brake) << "hand brake released through the kit camera";
    EXPECT_TRUE(controllerOf(0)->activeControl);
    EXPECT_FALSE(manager->playTutorial);
    EXPECT_TRUE(manager->brake->activeSelf());
}

// All cases share one scene. Mode and level are written straight into the controller, because
// WearHelmet() looks at those fields when it decides on the tutorial and the saved keys are not
// read again.
TEST_F(RideTest, OnlyStuntLevelOneOutsideFreeRideStartsTheTutorial) {
    struct Case {
        int mode, level;
        bool tutorial;
    };
    // The tutorial needs mode 1 and level 1 together: 0/1 has the right level in another mode,
    // while 1/0 and 1/2 are the neighbours in the right mode.
    const Case cases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {1, 2, false}};
    build();
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
        // The tutorial hides these four buttons and shows the pointer. Without this reset, the
        // first case would leave them that way and the following cases would fail.
        for (SceneObject* o :
             {manager->brake.get(), manager->left.get(), manager->right.get(), manager->handBreak.get()})
            o->setActive(true);
        pointer->setActive(false);
        manager->currentMode = c.mode;
        manager->currentLevel = c.level;
        manager->WearHelmet();
        frames(1);
        EXPECT_EQ(manager->playTutorial, c.tutorial);
        EXPECT_EQ(pointer->activeSelf(), c.tutorial);
        EXPECT_EQ(manager->brake->activeSelf(), !c.tutorial);
        EXPECT_EQ(manager->left->activeSelf(), !c.tutorial);
        EXPECT_EQ(manager->right->activeSelf(), !c.tutorial);
        EXPECT_EQ(manager->handBreak->activeSelf(), !c.tutorial);
    }
}

TEST_F(RideTest, FreeRideSpawnsAtASpawnPointAndRidesWithoutObjective) {
    // Free ride must be chosen before build(), since the set-up then skips the level and places
    // the bike at a spawn point instead.
    game::GameConstants::freemode = 1;
    store.setInt("SelectedMode", 0);
    store.setInt("SelectedBike", 2);
    build();
    EXPECT_FALSE(manager->gamePlayUI->activeSelf()) << "the controls come on a later frame";
    frames(1);

    // The test cannot know which spot was picked, so it accepts any of them. Position and rotation
    // must match the same spot; the place of one with the heading of another does not count.
    bool atSpawn = false;
    for (const auto& spot : manager->randomSpawnPos)
        atSpawn |= bikeObject(2)->position() == spot->position() &&
                   angleBetween(bikeObject(2)->rotation(), spot->rotation()) < 0.01f;
    EXPECT_TRUE(atSpawn);
    EXPECT_TRUE(bikeObject(2)->activeSelf());
    EXPECT_FALSE(manager->levelObjective->activeSelf());
    EXPECT_FALSE(manager->isGameStarted) << "no level is open in free ride";
    EXPECT_TRUE(manager->gamePlayUI->activeSelf());
    EXPECT_TRUE(manager->minimap->activeSelf()) << "free ride has no helmet button, but has its map";
    EXPECT_FALSE(bodyOf(2)->isKinematic);
    EXPECT_TRUE(manager->checkpointLvlsContainer->activeSelf());
    EXPECT_TRUE(manager->speedCheckContainer->activeSelf()) << "a new installation offers both zone groups";

    // The same zone fails a running level, so the check depends on free ride being on.
    playerOf(2)->onTriggerEnter(*zone("Ground"));
    EXPECT_FALSE(manager->levelFailPanel->activeSelf()) << "free ride never fails on the ground";
}

// A stored progress of 6 means the group is finished. {6, 1} hides the checkpoints and shows the
// speed checks, {0, 6} does the reverse and {6, 6} hides both. The second case also shows that a
// hidden group comes back when its key drops below 6.
TEST_F(RideTest, FinishedZoneGroupsStayHiddenInFreeRide) {
    const std::pair<int, int> cases[] = {{6, 1}, {0, 6}, {6, 6}};
    game::GameConstants::freemode = 1;
    build();
    frames(1);
    for (auto [checkpoints, speed] : cases) {
        store.setInt("CheckPointLvl", checkpoints);
        store.setInt("SpeedCheck", speed);
        // The method reads the store again on each call, so no rebuild is needed between the
        // cases.
        manager->CheckIfTheLvlsLimitReached();
        EXPECT_EQ(manager->checkpointLvlsContainer->activeSelf(), checkpoints != 6);
        EXPECT_EQ(manager->speedCheckContainer->activeSelf(), speed != 6);
    }
}

TEST_F(RideTest, EnteringASpeedCheckZoneOpensItsLevelWithTheObjective) {
    game::GameConstants::freemode = 1;
    store.setInt("SpeedCheck", 3);
    build();
    frames(2);
    // The triggered mode is set by hand instead of riding into a zone. OpenModesInEnv() takes the
    // mode from it and the level from that mode's key, here SpeedCheck with 3.
    manager->triggeredMode = 4;
    manager->OpenModesInEnv();

    EXPECT_EQ(manager->currentMode, 4);
    // The controller's field and the shared constant must change together, or code reading one of
    // them would still see the old mode.
    EXPECT_EQ(game::GameConstants::currentSelectedMode, 4);
    EXPECT_EQ(manager->currentLevel, 3);
    EXPECT_TRUE(levelRoot(4, 3)->activeSelf());
    EXPECT_TRUE(manager->levelObjective->activeSelf());
    EXPECT_FALSE(manager->resetBikeButton->activeSelf());
    EXPECT_FALSE(manager->modeSelection->activeSelf());
    // The group is hidden although progress 3 is not the end, because a level is now open.
    EXPECT_FALSE(manager->speedCheckContainer->activeSelf());
    EXPECT_TRUE(bikeObject(0)->activeSelf());
    EXPECT_EQ(bikeObject(0)->position(), levelOf(4, 3)->startPoint->position());
    // Free ride had released the bike, so opening the level has to move it to the start point and
    // freeze it again until the helmet button.
    EXPECT_TRUE(bodyOf(0)->isKinematic);
}

TEST_F(RideTest, SlidersAreSavedEveryFrameAndSilenceAtZeroPausesAudio) {
    store.setFloat("Sound", 0.5f);
    store.setFloat("Music", 0.25f);
    build();
    // The saved volumes reach the sliders during build(), before any frame; otherwise the saving
    // done each frame would overwrite them with the sliders' defaults.
    EXPECT_FLOAT_EQ(manager->soundControl->value, 0.5f);
    EXPECT_FLOAT_EQ(manager->soundMusic->value, 0.25f);
    frames(1);
    EXPECT_FALSE(AudioListener::getPause());

    // Moving a slider saves nothing by itself here; the next frame stores the value and decides on
    // the pause. Zero pauses the listener, and 0.01 is already enough to resume it.
    manager->soundControl->setValue(0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(store.getFloat("Sound"), 0.0f);
    EXPECT_TRUE(AudioListener::getPause());
    manager->soundControl->setValue(0.01f);
    manager->soundMusic->setValue(0.75f);
    frames(1);
    EXPECT_FALSE(AudioListener::getPause());
    EXPECT_FLOAT_EQ(store.getFloat("Music"), 0.75f);
    // The pause flag is shared by all tests. It is cleared here even when an expectation above has
    // failed, since those let the test run on.
    AudioListener::setPause(false);
}

// The dresser created first keeps the instance. The second takes away its own component but not
// its object, because destroying the object would remove the rider model too.
TEST_F(RideTest, ASecondRiderDresserRemovesOnlyItself) {
    auto* first = world.createObject("Rider")->addComponent<game::CharTextures>();
    SceneObject* other = world.createObject("Showroom rider");
    other->addComponent<game::CharTextures>();
    frames(1);
    EXPECT_EQ(game::CharTextures::instance.get(), first);
    EXPECT_EQ(other->getComponent<game::CharTextures>(), nullptr);
    EXPECT_NE(world.find("Showroom rider"), nullptr) << "the rider model stays";
}

} // namespace
} // namespace ridetest
