// The free-ride mode zones: their progress labels, the marker that turns to the bike and changes
// look within 40 units, the offer panel the player's bike opens (and leaves), and the zone groups
// that go once a mode is finished.
#include "ride_fixture.h"

#include "engine/core/format.h"
#include "game/ride/mode_selection.h"

namespace ridetest {
namespace {

using game::ModeSelection;

// Exercises the free-ride zone markers against a built ride scene. A test first calls ride(),
// which creates the controller, and then addZone(), which hangs a marker under one of the
// controller's two containers. Turning, distance and look are driven by running frames, while
// entering and leaving are driven by calling the trigger handlers directly, so no real overlap is
// needed. The markers pass what they find to the controller, so the panel results are read from
// the manager's fields.
class ModeZoneTest : public RideTest {
protected:
    void SetUp() override {
        RideTest::SetUp();
        // This is static state shared between tests; the base TearDown puts it back to 0.
        game::GameConstants::freemode = 1;
        // The two keys start at different values, so a label that read the wrong key would show.
        store.setInt("CheckPointLvl", 0);
        store.setInt("SpeedCheck", 1);
        // build() calls this hook after its own fields are filled and before the controller is
        // attached, so the panel parts are in place when the controller is created.
        configure = [this](GameManger* g) {
            g->modeSelection->addComponent<Image>();
            // The base scene leaves this panel switched on. It is hidden here so that finding it
            // active later proves a zone opened it.
            g->modeSelection->setActive(false);
            g->modeNameText = text("ModeName");
            g->modeLevel = text("ModeLevel");
            g->checkModeSprite = checkSprite;
            g->speedCheckSprite = speedSprite;
        };
    }

    /// A zone as authored: built outside the scene, then put under its mode's container.
    ModeSelection* addZone(int mode, Vec3 at) {
        // The mode number goes into the name of every part, for example Zone3Level and Zone3Icon.
        std::string name = "Zone" + std::to_string(mode);
        // Being detached holds back activation until the fields below are set. The label is filled
        // on activation, so it needs levelText before the attach.
        auto detached = world.createDetached(name);
        detached->setPosition(at);
        detached->addComponent<BoxCollider>()->isTrigger = true;
        auto* zone = detached->addComponent<ModeSelection>();
        zone->mode = mode;
        zone->levelText = text((name + "Level").c_str());
        zone->dist_Text = text((name + "Distance").c_str());
        zone->icon = ui((name + "Icon").c_str());
        // The reached image and the particle start hidden while the icon is shown, which is the
        // far look.
        zone->complete_img = ui((name + "Reached").c_str(), false);
        zone->particle = ui((name + "Particle").c_str(), false);
        GameManger* g = manager;
        // Mode 3 goes under the checkpoint container and any other number under the speed one. The
        // world takes ownership here, and the plain zone pointer stays usable until the object is
        // destroyed.
        world.attach(std::move(detached),
                     (mode == 3 ? g->checkpointLvlsContainer : g->speedCheckContainer).get());
        return zone;
    }
    // Must run before addZone(), because manager is null until build() returns.
    void ride() {
        build();
        frames(1);
    }
    SceneObject* bike() const { return bikeObject(0); }
    Collider* bikeCollider() const { return bike()->getComponent<Collider>(); }
    // This is not the opposite of farLook(): both check four parts, so a marker that changed only
    // halfway fails both.
    bool reachedLook(const ModeSelection& z) const {
        return z.complete_img->activeSelf() && z.particle->activeSelf() && !z.icon->activeSelf() &&
               !z.dist_Text->enabled();
    }
    bool farLook(const ModeSelection& z) const {
        return !z.complete_img->activeSelf() && !z.particle->activeSelf() && z.icon->activeSelf() &&
               z.dist_Text->enabled();
    }

    std::shared_ptr<Sprite> checkSprite = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> speedSprite = std::make_shared<Sprite>();
};

TEST_F(ModeZoneTest, LabelsShowTheSavedProgressEachTimeTheZonesAppear) {
    ride();
    ModeSelection* check = addZone(3, {0, 0, 0});
    ModeSelection* speed = addZone(4, {10, 0, 0});
    EXPECT_EQ(check->levelText->text, "0") << "a new installation";
    EXPECT_EQ(speed->levelText->text, "1");

    store.setInt("CheckPointLvl", 2);
    store.setInt("SpeedCheck", 4);
    EXPECT_EQ(check->levelText->text, "0") << "refreshed on activation only";
    // Only the checkpoint container is switched off and on, so its label moves to 2 while the
    // speed label stays at 1 although 4 is saved.
    manager->checkpointLvlsContainer->setActive(false);
    manager->checkpointLvlsContainer->setActive(true);
    EXPECT_EQ(check->levelText->text, "2");
    EXPECT_EQ(speed->levelText->text, "1");
}

TEST_F(ModeZoneTest, TheMarkerTurnsToTheBikeShowsTheDistanceAndChangesLookAt40) {
    ride();
    ModeSelection* zone = addZone(3, {0, 0, 0});
    // The bike stands 100 units along +z, which fixes both expected results: the text 100 and a
    // forward direction of (0, 0, 1).
    bike()->setPosition({0, 0, 100});
    frames(1);
    ASSERT_EQ(zone->target.get(), bike()) << "the target is the selected bike";
    EXPECT_TRUE(zone->lookTarget);
    // For unit vectors a dot product above 0.999 means less than about 2.6 degrees apart.
    EXPECT_GT(dot(zone->object().forward(), Vec3{0, 0, 1}), 0.999f) << "the marker faces the bike";
    EXPECT_EQ(zone->dist_Text->text, "100");
    EXPECT_TRUE(farLook(*zone));

    // Moving to the +x side at 30 units changes direction and look in the same frame.
    bike()->setPosition({30, 0, 0});
    frames(1);
    EXPECT_GT(dot(zone->object().forward(), Vec3{1, 0, 0}), 0.999f);
    EXPECT_TRUE(reachedLook(*zone)) << "within 40 units";
    EXPECT_EQ(zone->dist_Text->text, "30");

    // Exactly on the threshold the marker keeps whichever look it had.
    bike()->setPosition({40, 0, 0});
    frames(1);
    EXPECT_TRUE(reachedLook(*zone));
    EXPECT_EQ(zone->dist_Text->text, "40");
    // Half a unit past the threshold is enough to bring the far look back.
    bike()->setPosition({0, 0, 40.5f});
    frames(1);
    EXPECT_TRUE(farLook(*zone));
    // The expected text comes from the engine's own float formatting, so the test does not fix how
    // 40.5 is written.
    EXPECT_EQ(zone->dist_Text->text, engine::format::defaultFloat(40.5f));
    // This is 40 units again, but reached from the far look, which must stay. With the earlier
    // step at 40 it shows that neither change happens on equality.
    bike()->setPosition({0, 0, -40});
    frames(1);
    EXPECT_TRUE(farLook(*zone));
}

TEST_F(ModeZoneTest, ThePlayersBikeOpensTheOfferPanelOfItsZone) {
    struct Case {
        int mode;
        const char* key;
        int progress;
        // Points at the fixture's sprite member, so the check compares the very same sprite
        // object.
        const std::shared_ptr<Sprite>* sprite;
    };
    const Case cases[] = {{3, "CheckPointLvl", 2, &checkSprite}, {4, "SpeedCheck", 5, &speedSprite}};
    ride();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Saved before the zone is added, so the value is there both when the label is filled and
        // when the panel opens.
        store.setInt(c.key, c.progress);
        ModeSelection* zone = addZone(c.mode, {0, 0, 0});
        frames(1);
        zone->onTriggerEnter(*bikeCollider());
        EXPECT_FALSE(zone->lookTarget);
        EXPECT_TRUE(manager->modeSelection->activeSelf());
        EXPECT_EQ(manager->triggeredMode, c.mode);
        EXPECT_EQ(manager->modeLevel->text, std::to_string(c.progress));
        EXPECT_EQ(manager->modeNameText->text, "Mode" + std::to_string(c.mode));
        EXPECT_EQ(manager->modeSelection->getComponent<Image>()->sprite, *c.sprite);
        EXPECT_FLOAT_EQ(bodyOf(0)->drag, 4) << "the bike slows inside the zone";

        zone->onTriggerExit(*bikeCollider());
        EXPECT_TRUE(zone->lookTarget);
        EXPECT_FALSE(manager->modeSelection->activeSelf());
        EXPECT_FLOAT_EQ(bodyOf(0)->drag, 0);
        // The play operation later starts whatever mode is stored here, as the play test shows.
        EXPECT_EQ(manager->triggeredMode, c.mode) << "leaving keeps the zone's mode";
        // Removes this zone before the next case puts another one at the same place.
        world.destroy(&zone->object());
        frames(1);
    }
}

TEST_F(ModeZoneTest, SomethingElseOnlyStopsTheMarkerTurning) {
    ride();
    ModeSelection* zone = addZone(4, {0, 0, 0});
    frames(1);
    // Cleared so that a wrong write of 4 by the handler would be noticed.
    manager->triggeredMode = 0;
    // The local variable zone hides the fixture's method of the same name, hence this->.
    Collider* car = this->zone("Car");
    zone->onTriggerEnter(*car);
    EXPECT_FALSE(zone->lookTarget);
    EXPECT_FALSE(manager->modeSelection->activeSelf());
    EXPECT_EQ(manager->triggeredMode, 0);
    Quat facing = zone->object().rotation();
    // From here a turning marker would swing to +x, so an unchanged rotation proves that it
    // stopped.
    bike()->setPosition({50, 0, 0});
    frames(1);
    EXPECT_LT(angleBetween(zone->object().rotation(), facing), 0.01f) << "the marker holds still";
    zone->onTriggerExit(*bikeCollider()); // any collider leaving starts it turning again
    EXPECT_TRUE(zone->lookTarget);
    // Turning happens in the frame update, so the new direction can be checked only after a frame.
    frames(1);
    EXPECT_GT(dot(zone->object().forward(), Vec3{1, 0, 0}), 0.999f);
}

TEST_F(ModeZoneTest, OtherModesLeaveTheOfferPanelAlone) {
    ride();
    manager->modeLevel->text = "keep";
    manager->modeNameText->text = "keep";
    // These are the numbers around 3 and 4. The scene has modes 0 to 4, so -1 and 5 also test
    // values with no mode entry.
    for (int mode : {-1, 0, 1, 2, 5}) {
        // The result tells whether the named operation was found and called; without this check a
        // misspelt name would let the test pass.
        ASSERT_TRUE(manager->callOperation("OpenModeInfo", mode));
        EXPECT_EQ(manager->modeLevel->text, "keep") << mode;
        EXPECT_EQ(manager->modeNameText->text, "keep") << mode;
        EXPECT_EQ(manager->modeSelection->getComponent<Image>()->sprite, nullptr) << mode;
    }
}

TEST_F(ModeZoneTest, PlayRidesTheZonesMode) {
    // The saved progress of 1 is what becomes currentLevel when the mode is played.
    store.setInt("CheckPointLvl", 1);
    ride();
    ModeSelection* zone = addZone(3, {0, 0, 0});
    frames(1);
    zone->onTriggerEnter(*bikeCollider());
    // No mode is passed in: the operation takes the 3 that entering the zone stored in
    // triggeredMode.
    ASSERT_TRUE(manager->callOperation("OpenModesInEnv")); // the panel's play button
    EXPECT_EQ(manager->currentMode, 3);
    EXPECT_EQ(game::GameConstants::currentSelectedMode, 3);
    EXPECT_EQ(manager->currentLevel, 1);
    EXPECT_FALSE(manager->modeSelection->activeSelf());
    EXPECT_FALSE(zone->object().activeInHierarchy()) << "the zones go while a level runs";
}

TEST_F(ModeZoneTest, FinishedModesHaveNoZonesInFreeRide) {
    // A saved value of 6 means finished. The pairs cover one finished, both finished, and 5 as the
    // last value that still shows a zone.
    const std::pair<int, int> cases[] = {{6, 1}, {0, 6}, {6, 6}, {5, 5}};
    for (auto [checkpoints, speed] : cases) {
        SCOPED_TRACE(testing::Message() << checkpoints << "/" << speed);
        // Each pass builds a new controller in the same world, so the pointer to the previous one
        // is dropped first.
        GameManger::instance = nullptr;
        store.setInt("CheckPointLvl", checkpoints);
        store.setInt("SpeedCheck", speed);
        ride();
        ModeSelection* check = addZone(3, {0, 0, 0});
        ModeSelection* fast = addZone(4, {5, 0, 0});
        EXPECT_EQ(check->object().activeInHierarchy(), checkpoints != 6);
        EXPECT_EQ(fast->object().activeInHierarchy(), speed != 6);
        // The sound manager and the camera come from SetUp and are needed by the next pass; the
        // other roots belong to this pass and are rebuilt by ride().
        for (const auto& root : world.roots())
            if (root.get() != &sound->object() && root.get() != &camera->object()) world.destroy(root.get());
        frames(1);
    }
}

} // namespace
} // namespace ridetest
