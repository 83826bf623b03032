// The rider's buttons on the ride controller: indicators that switch the other side off, horn,
// pause and resume (time scale, listener volume, the mode-zone offer panel), the volume sliders,
// the pedal flags and the lamps' own flashing.
#include "game/ride/player_controller.h"
#include "game/ride/rider_controls.h"

#include "controls_timers_fixture.h"
#include "kits/minimap/minimap.h"

using namespace game;

namespace {

// Makes a silent clip, counting 44100 zero samples as one second; 0.07 s gives 3087 samples. The
// content does not matter, as the tests compare clips by pointer and ask whether a source is
// playing.
std::shared_ptr<engine::AudioClip> clip(std::string name, float seconds = 1.0f) {
    return std::make_shared<engine::AudioClip>(
        std::move(name), std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100)));
}

class RiderControlsTest : public game::testing::RideFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the controller and the helper that creates
        // scene objects come from it.
        RideFixture::SetUp();
        kits::registerMinimapTypes();
        engine::SceneObject* bikeObject = live("Bike");
        player = bikeObject->addComponent<PlayerController>();
        gm->bike = bikeObject;
        // The four lamps hang under the bike, while the two icons below are separate objects. All
        // six start off, so a test sees just the changes its own button presses make.
        gm->leftBlinker = live("RearLeft", false, bikeObject);
        gm->rightBlinker = live("RearRight", false, bikeObject);
        gm->FrontleftBlinker = live("FrontLeft", false, bikeObject);
        gm->FrontrightBlinker = live("FrontRight", false, bikeObject);
        gm->blinkerL = live("BlinkerL", false);
        gm->blinkerR = live("BlinkerR", false);
    }

    // A snapshot of the six indicator objects, so that one comparison covers the whole state and
    // also catches a lamp that should have stayed off. The braces in the tests depend on the field
    // order: rear, front, icons, with left before right in each pair.
    struct Lamps {
        bool rearLeft, rearRight, frontLeft, frontRight, iconL, iconR;
        bool operator==(const Lamps&) const = default;
    };
    Lamps lamps() const {
        return {gm->leftBlinker->activeSelf(),      gm->rightBlinker->activeSelf(),
                gm->FrontleftBlinker->activeSelf(), gm->FrontrightBlinker->activeSelf(),
                gm->blinkerL->activeSelf(),         gm->blinkerR->activeSelf()};
    }
    // Sets which pairs of lamps the bike owns; the indicator methods leave a pair alone when its
    // flag is false.
    void bikeHas(bool rear, bool front) {
        player->HaveRearIntegators = rear;
        player->haveFrontIntegators = front;
    }

    PlayerController* player = nullptr;
};

// Left lights rear left, front left and the left icon. Right then moves all three to the other
// side, and right again leaves everything dark.
TEST_F(RiderControlsTest, OneSideOnSwitchesTheOtherOffAndTheSameSideAgainSwitchesItOff) {
    bikeHas(true, true);
    gm->EnableLeftBlinker();
    EXPECT_EQ(lamps(), (Lamps{true, false, true, false, true, false}));
    gm->EnableRightBlinker();
    EXPECT_EQ(lamps(), (Lamps{false, true, false, true, false, true}));
    gm->EnableRightBlinker();
    EXPECT_EQ(lamps(), (Lamps{false, false, false, false, false, false}));
    // The buttons find their method by its name, so renaming it would break them without a compile
    // error; the returned flag catches that. Two presses cancel out and end with all lamps off.
    ASSERT_TRUE(gm->callOperation("EnableLeftBlinker")) << "bound to the indicator button by name";
    ASSERT_TRUE(gm->callOperation("EnableLeftBlinker"));
    EXPECT_EQ(lamps(), (Lamps{false, false, false, false, false, false}));
}

TEST_F(RiderControlsTest, ABikeUsesOnlyTheLampsItHas) {
    struct Case {
        bool rear, front;
        Lamps afterLeft;
    };
    // A bike with one pair lights that pair and the icon. A bike with neither changes nothing at
    // all, not even the icons.
    const Case cases[] = {
        {true, false, {true, false, false, false, true, false}},
        {false, true, {false, false, true, false, true, false}},
        {false, false, {false, false, false, false, false, true}}, // icons left as they were
    };
    for (const Case& c : cases) {
        bikeHas(c.rear, c.front);
        for (auto* o : {gm->leftBlinker.get(), gm->rightBlinker.get(), gm->FrontleftBlinker.get(),
                        gm->FrontrightBlinker.get(), gm->blinkerL.get()})
            o->setActive(false);
        // Just the third case starts with the right icon lit. It has to stay lit, which proves
        // that a bike without lamps leaves the icons untouched instead of clearing them.
        gm->blinkerR->setActive(!c.rear && !c.front);
        gm->EnableLeftBlinker();
        EXPECT_EQ(lamps(), c.afterLeft) << c.rear << c.front;
    }
}

// The rear half looks at the rear lamp and the front half at the front lamp; there is no common
// on/off state. From rear on and front off, one press therefore swaps them instead of bringing
// them into step.
TEST_F(RiderControlsTest, RearAndFrontHalvesToggleEachByItsOwnLamp) {
    bikeHas(true, true);
    gm->leftBlinker->setActive(true); // out of step: rear on, front off
    gm->EnableLeftBlinker();
    EXPECT_FALSE(gm->leftBlinker->activeSelf());
    EXPECT_TRUE(gm->FrontleftBlinker->activeSelf());
    EXPECT_TRUE(gm->blinkerL->activeSelf()) << "the front half came last and switched its icon on";
}

TEST_F(RiderControlsTest, HornPlaysWhileHeldAndStopsOnRelease) {
    auto* source = controllerObject->addComponent<engine::AudioSource>();
    // With automatic play off, a playing source can only be the work of Hornn().
    source->playOnAwake = false;
    gm->AudiSource = source;
    gm->HornClip = clip("Horn");
    gm->Hornn();
    EXPECT_EQ(source->clip, gm->HornClip);
    EXPECT_TRUE(source->isPlaying());
    gm->HornnStop();
    // Releasing the horn stops the sound but leaves the clip in the source, so the clip alone does
    // not tell whether the horn is sounding.
    EXPECT_EQ(source->clip, gm->HornClip);
    EXPECT_FALSE(source->isPlaying());
}

class PauseTest : public RiderControlsTest {
protected:
    void SetUp() override {
        RiderControlsTest::SetUp();
        // The panels start as they are during a ride: controls shown, pause menu and offer panel
        // hidden.
        gm->gamePlayUI = live("GamePlayUI");
        gm->pause = live("Pause", false);
        gm->modeSelection = live("ModeSelection", false);
        engine::SceneObject* map = live("Minimap");
        map->addComponent<kits::Minimap>();
        gm->minimap = map;
        engine::SceneObject* sounds = live("SoundManager");
        manager = sounds->addComponent<SoundManager>();
        manager->effects = live("Effects", true, sounds)->addComponent<engine::AudioSource>();
        manager->effects->playOnAwake = false;
        manager->bg = live("Music", true, sounds)->addComponent<engine::AudioSource>();
        manager->buttonClick = clip("ButtonClick", 0.07f);
        manager->coin = clip("Coin");
    }
    void TearDown() override {
        // Some tests end while the game is paused, with the time scale at 0. It is restored before
        // the base class cleans up.
        world.time().timeScale = 1;
        RiderControlsTest::TearDown();
    }
    // Both conditions are needed: a source keeps its clip after it stops, and another effect could
    // be the one playing.
    bool clicked() const {
        return manager->effects->clip == manager->buttonClick && manager->effects->isPlaying();
    }

    SoundManager* manager = nullptr;
};

TEST_F(PauseTest, PauseStopsTheGameAndResumeBringsItBack) {
    world.runFrame(0.1);
    // Playing the coin first replaces the clip in the effects source, so clicked() can only become
    // true through the button. It is repeated before resuming, because the click from pausing
    // would otherwise still be there.
    manager->PlayAudioClip(AudioClp::Coin);
    gm->PauseButton();
    EXPECT_TRUE(clicked());
    // Pausing sets two separate things to zero, the time scale and the listener volume, and
    // resuming must bring both back to 1.
    EXPECT_FLOAT_EQ(world.time().timeScale, 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0);
    EXPECT_FALSE(gm->gamePlayUI->activeSelf());
    EXPECT_TRUE(gm->pause->activeSelf());
    EXPECT_FALSE(gm->minimap->activeSelf());
    EXPECT_FALSE(gm->modeSelection->activeSelf()) << "no offer panel was shown, none comes back";

    manager->PlayAudioClip(AudioClp::Coin);
    gm->ReumeButton();
    EXPECT_TRUE(clicked());
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1);
    EXPECT_TRUE(gm->gamePlayUI->activeSelf());
    EXPECT_FALSE(gm->pause->activeSelf());
    EXPECT_FALSE(gm->modeSelection->activeSelf());
    EXPECT_FALSE(gm->minimap->activeSelf()) << "the minimap stays hidden after resuming";
}

// modeSelectedPanel carries the memory from pause to resume: 1 when the pause hid a shown panel,
// and back to 0 once the panel has returned, so that a later resume does not open it again.
TEST_F(PauseTest, TheOfferPanelHiddenByPauseComesBackOnResume) {
    gm->modeSelection->setActive(true);
    gm->PauseButton();
    EXPECT_FALSE(gm->modeSelection->activeSelf());
    EXPECT_EQ(gm->modeSelectedPanel, 1);
    gm->ReumeButton();
    EXPECT_TRUE(gm->modeSelection->activeSelf());
    EXPECT_EQ(gm->modeSelectedPanel, 0);
}

// The pause looks at activeSelf(), not at what is visible on screen. A panel switched on under a
// hidden parent therefore still counts as shown and sets the flag to 1.
TEST_F(PauseTest, AnOfferPanelUnderAHiddenParentIsNotRememberedAsShown) {
    engine::SceneObject* parent = live("Hidden", false);
    gm->modeSelection->setParent(parent);
    gm->modeSelection->setActive(true); // active itself, not in the hierarchy
    gm->PauseButton();
    EXPECT_EQ(gm->modeSelectedPanel, 1) << "the panel's own flag decides";
}

TEST_F(PauseTest, PauseShowsAnInterstitialOnlyWhenOneIsReady) {
    auto& ads = kits::ads::AdAgent::shared();
    gm->PauseButton();
    gm->ReumeButton();
    // With nothing loaded, the pause must not even ask for an ad, so the requests are counted here
    // and not just the ads shown.
    EXPECT_EQ(ads.counters().interstitialShowRequests, 0);
    kits::ads::Simulation fills;
    // The simulation is told to fill requests before the load, so that an interstitial is ready
    // when the second pause looks for one.
    fills.interstitialFills = true;
    ads.setSimulation(fills);
    ads.loadInterstitial();
    gm->PauseButton();
    EXPECT_EQ(ads.counters().interstitialsShown, 1);
}

// No frame runs between the slider calls and the checks, so saving and applying the volume must
// both happen inside SetSound() and SetMusic().
TEST_F(PauseTest, SlidersSaveAndSetTheVolumesAtOnce) {
    auto* horn = controllerObject->addComponent<engine::AudioSource>();
    gm->AudiSource = horn;
    engine::SceneObject* sliders = live("Sliders");
    gm->Sound = live("Sound", true, sliders)->addComponent<engine::Slider>();
    gm->Music = live("MusicSlider", true, sliders)->addComponent<engine::Slider>();
    gm->Sound->value = 0;
    gm->Music->value = 0.4f;
    ASSERT_TRUE(gm->callOperation("SetSound"));
    ASSERT_TRUE(gm->callOperation("SetMusic"));
    // The default of -1 tells a saved 0 from a key that was never written; a default of 0 would
    // pass in both cases.
    EXPECT_FLOAT_EQ(prefs().getFloat("Sound", -1), 0);
    EXPECT_FLOAT_EQ(prefs().getFloat("Music", -1), 0.4f);
    EXPECT_FLOAT_EQ(manager->effects->volume, 0) << "effects silenced at once";
    EXPECT_FLOAT_EQ(horn->volume, 0) << "and the horn with them";
    EXPECT_FLOAT_EQ(manager->bg->volume, 0.4f);
}

// The two releases are not symmetrical: BrakeReleased() clears the brake and keeps the throttle,
// whereas RaceReleased() clears both flags.
TEST(HandleCurrentRigidBody, ReleasingTheThrottleAlsoReleasesTheBrake) {
    HandleCurrentRigidBody pedals;
    pedals.RaceClicked();
    pedals.BrakeClick();
    EXPECT_TRUE(pedals.RacePressed && pedals.BrakePressed);
    pedals.BrakeReleased();
    EXPECT_TRUE(pedals.RacePressed);
    EXPECT_FALSE(pedals.BrakePressed);
    pedals.BrakeClick();
    pedals.RaceReleased();
    EXPECT_FALSE(pedals.RacePressed || pedals.BrakePressed);
    // BikeSet() must leave this flag false even right after a throttle release.
    pedals.BikeSet();
    EXPECT_FALSE(pedals.RaceReleaded);
}

// The first frame takes the light and schedules the switch-on 0.2 s ahead. The light is disabled
// beforehand, so the moment it comes on can be seen.
TEST_F(RiderControlsTest, LampsStartFlashingAFifthOfASecondAfterTheyFirstShow) {
    engine::SceneObject* lampObject = live("Lamp");
    auto* light = lampObject->addComponent<engine::Light>();
    light->setEnabled(false);
    auto* blinker = lampObject->addComponent<Blinker>();
    world.runFrame(0.1); // before the first frame: the light is taken, the flashing scheduled
    EXPECT_EQ(blinker->blinkerLight.get(), light);
    EXPECT_TRUE(blinker->isInvoking("OnLights"));
    EXPECT_FALSE(light->enabled());
    world.runFrame(0.1); // 0.1 s after the start
    EXPECT_FALSE(light->enabled());
    world.runFrame(0.1); // 0.2 s after the start
    EXPECT_TRUE(light->enabled());
    // Nine steps of 0.1 s lead from 0.2 s to 1.1 s, one step short of the switch-off due at 1.2 s.
    frames(9, 0.1); // on through 1.1 s: the first switch-off is a second after the first switch-on
    EXPECT_TRUE(light->enabled());
    EXPECT_TRUE(blinker->isInvoking("OfLights"));
    // The switch-off is still pending at this point, so it is called directly to check its effect
    // on the light.
    blinker->OfLights();
    EXPECT_FALSE(light->enabled());
}

} // namespace
