// The sound manager: one effects source that a new effect cuts, music values kept apart from
// effects, one manager per process however many scenes bring one, and the saved volume levels.
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/sound_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

// Drives one sound manager in a test world and checks which clip its two sources hold, how far
// each has played and how loud it is. Effects share one source and music has the other, so a call
// meant for one must leave the other's clip and position alone. The fixture registers the audio
// and core types before it builds the manager, which then becomes the shared instance that a
// second or a detached manager is tested against.
class SoundManagerTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerAudioTypes();
        registerCoreTypes();
        manager = makeManager("SoundManager");
    }

    // The name is a parameter because one test brings a second manager into the same world.
    SoundManager* makeManager(const std::string& name) {
        return gametest::makeSoundManager(world,
                                          {{&SoundManager::mainMenu, "MenuMusic", 30},
                                           {&SoundManager::gamePlay, "RideMusic", 30},
                                           {&SoundManager::levelComplete, "LevelComplete", 1},
                                           {&SoundManager::levelFail, "LevelFail", 1},
                                           {&SoundManager::buttonClick, "ButtonClick", 0.07f},
                                           {&SoundManager::purchased, "Purchased", 1},
                                           {&SoundManager::letsGo, "LetsGo", 1},
                                           {&SoundManager::checkPoint, "CheckPoint", 1},
                                           {&SoundManager::coin, "Coin", 1},
                                           {&SoundManager::parked, "Parked", 1},
                                           {&SoundManager::noMoney, "NoMoney", 1},
                                           {&SoundManager::carChange, "CarChange", 1},
                                           {&SoundManager::Horn, "Horn", 1}},
                                          name);
    }

    // Not owned here: the component belongs to an object in the fixture's world.
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, EveryEffectValuePlaysItsOwnClipFromTheStart) {
    // Pairs each effect value with a pointer to the member holding its clip, so one loop can
    // compare the source with manager->*member and name the failing value by number.
    const std::pair<AudioClp, std::shared_ptr<engine::AudioClip> SoundManager::*> table[] = {
        {AudioClp::LevelComplete, &SoundManager::levelComplete},
        {AudioClp::LevelFail, &SoundManager::levelFail},
        {AudioClp::ButtonClick, &SoundManager::buttonClick},
        {AudioClp::Purchased, &SoundManager::purchased},
        {AudioClp::LetsGo, &SoundManager::letsGo},
        {AudioClp::CheckPoint, &SoundManager::checkPoint},
        {AudioClp::Coin, &SoundManager::coin},
        {AudioClp::Parked, &SoundManager::parked},
        {AudioClp::NoMoney, &SoundManager::noMoney},
        {AudioClp::CarChange, &SoundManager::carChange},
        {AudioClp::Horn, &SoundManager::Horn}};
    for (auto [value, member] : table) {
        manager->PlayAudioClip(value);
        EXPECT_EQ(manager->effects->clip, manager->*member) << static_cast<int>(value);
        EXPECT_TRUE(manager->effects->isPlaying());
        // No frame runs inside the loop, so the position is exactly 0 after each call.
        EXPECT_FLOAT_EQ(manager->effects->time(), 0.0f);
    }
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameLeaveOnlyTheSecondPlaying) {
    // The manager plays its click in its first frame. That frame has to pass before Coin is
    // played, or the click would replace Coin on the shared source.
    world.runFrame(0.1); // the start-up click
    manager->PlayAudioClip(AudioClp::Coin);
    world.runFrame(0.3);
    // The position must have moved on first; otherwise the 0 checked below would not prove a
    // restart.
    ASSERT_GT(manager->effects->time(), 0.0f);
    manager->PlayAudioClip(AudioClp::Purchased);
    manager->PlayAudioClip(AudioClp::Purchased); // the same effect again restarts it
    EXPECT_EQ(manager->effects->clip, manager->purchased);
    EXPECT_FLOAT_EQ(manager->effects->time(), 0.0f);
    EXPECT_TRUE(manager->effects->isPlaying());
}

TEST_F(SoundManagerTest, MusicAndEffectValuesDoNotCross) {
    world.runFrame(0.1);
    manager->PlayAudioClip(AudioClp::Coin);
    manager->Play_BG(AudioClp::MainMenu);
    world.runFrame(0.2);
    // Both positions are noted after the last frame of this test, so any later difference can only
    // come from a call that restarted or changed a source.
    const float effectAt = manager->effects->time();
    const float musicAt = manager->bg->time();
    // Music values and numbers out of range are silent on the effects source ...
    for (int v : {0, 1, 13, -1})
        manager->PlayAudioClip(static_cast<AudioClp>(v));
    EXPECT_EQ(manager->effects->clip, manager->coin);
    EXPECT_FLOAT_EQ(manager->effects->time(), effectAt);
    // ... and effect values leave the music as it was.
    for (int v : {2, 4, 12, 13})
        manager->Play_BG(static_cast<AudioClp>(v));
    EXPECT_EQ(manager->bg->clip, manager->mainMenu);
    EXPECT_FLOAT_EQ(manager->bg->time(), musicAt);
    EXPECT_TRUE(manager->bg->isPlaying());
    // A real music value still switches the clip and starts it at 0, so the unchanged music above
    // was a refusal and not a dead source.
    manager->Play_BG(AudioClp::GamePlay);
    EXPECT_EQ(manager->bg->clip, manager->gamePlay);
    EXPECT_FLOAT_EQ(manager->bg->time(), 0.0f);
}

TEST_F(SoundManagerTest, BindingsReachTheOperationsByNumber) {
    world.runFrame(0.1);
    // The operation is found by its name and given the enum as a plain number, so renumbering the
    // enum would break such bindings: 9 must stay Parked and 1 GamePlay.
    ASSERT_TRUE(manager->callOperation("PlayAudioClip", engine::Arg(9)));
    EXPECT_EQ(manager->effects->clip, manager->parked);
    ASSERT_TRUE(manager->callOperation("Play_BG", engine::Arg(1)));
    EXPECT_EQ(manager->bg->clip, manager->gamePlay);
}

TEST_F(SoundManagerTest, StartsWithAClickAndSurvivesLoads) {
    // Checked before any frame has run: the manager registers itself while it is being made.
    EXPECT_EQ(SoundManager::instance.get(), manager);
    EXPECT_TRUE(manager->object().survivesLoads());
    world.runFrame(0.01);
    EXPECT_EQ(manager->effects->clip, manager->buttonClick);
    EXPECT_TRUE(manager->effects->isPlaying());
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndTheMusicGoesOn) {
    world.runFrame(0.1);
    manager->Play_BG(AudioClp::MainMenu);
    world.runFrame(0.5);
    const float musicAt = manager->bg->time();
    SoundManager* second = makeManager("SecondSoundManager");
    // The Ref turns false once the object is destroyed, whereas the plain pointer `second` must
    // not be used after the next frame.
    engine::Ref<engine::SceneObject> secondObject = &second->object();
    EXPECT_EQ(SoundManager::instance.get(), manager);
    world.runFrame(0.1);
    EXPECT_FALSE(secondObject) << "the copy brought by the new scene is gone";
    EXPECT_EQ(SoundManager::instance.get(), manager);
    EXPECT_EQ(manager->bg->clip, manager->mainMenu);
    // A position beyond the noted one shows the music carried on, where a restart would have put
    // it back near 0.
    EXPECT_GT(manager->bg->time(), musicAt);
    EXPECT_TRUE(manager->bg->isPlaying());
}

TEST_F(SoundManagerTest, ButtonClickGoesThroughTheRegisteredManager) {
    world.runFrame(0.1);
    // Coin replaces the start-up click on the source, so finding ButtonClick there afterwards
    // proves that a new click was played.
    manager->PlayAudioClip(AudioClp::Coin);
    // A manager that never registered (its object was never live) still clicks on the live one.
    auto detached = world.createDetached("Stray");
    auto* stray = detached->addComponent<SoundManager>();
    stray->ButtonClick();
    EXPECT_EQ(manager->effects->clip, manager->buttonClick);
}

TEST_F(SoundManagerTest, SavedLevelsReachTheSourcesEveryFrame) {
    // Both volumes start away from 0, so the silence checked below must have been set during the
    // frame.
    manager->effects->volume = 0.8f;
    manager->bg->volume = 0.8f;
    world.runFrame(0.1);
    EXPECT_FLOAT_EQ(manager->effects->volume, 0.0f) << "a missing \"Sound\" reads as silence";
    EXPECT_FLOAT_EQ(manager->bg->volume, 0.0f) << "a missing \"Music\" reads as silence";
    // Only the store changes here; the next frame carries the new levels to the sources without a
    // call on the manager.
    prefs().setFloat("Sound", 0.25f);
    prefs().setFloat("Music", 0.75f);
    world.runFrame(0.1);
    EXPECT_FLOAT_EQ(manager->effects->volume, 0.25f);
    EXPECT_FLOAT_EQ(manager->bg->volume, 0.75f);
}

} // namespace
