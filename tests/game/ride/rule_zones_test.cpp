// The bike's zone reactions and the small zone components: the finish, checkpoints in order, the
// traffic rule of each rules level, the speed check, ground, lights, stop points and parking.
#include "ride_fixture.h"

namespace ridetest {
namespace {

/// A level already under way: bike 0 released on level `level` of mode `mode`.
class ZoneTest : public RideTest {
protected:
    // The level is read from a key that depends on the mode: CheckPointLvl for 3, SpeedCheck for 4
    // and SelectedLevel for the rest. The keys must be written before build(). WearHelmet then
    // releases the bike, with a frame before and after it. The assertion ends this helper but not
    // the calling test, which still runs on with the failure recorded.
    void ride(int mode, int level) {
        store.setInt("SelectedMode", mode);
        store.setInt(mode == 3 ? "CheckPointLvl" : mode == 4 ? "SpeedCheck" : "SelectedLevel", level);
        build();
        frames(1);
        manager->WearHelmet();
        frames(1);
        ASSERT_FALSE(bodyOf(0)->isKinematic);
    }
    game::PlayerController* player() { return playerOf(0); }
};

TEST_F(ZoneTest, FinishPlaysParkedAtOnceAndCompletesOneSecondLater) {
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(mode);
        // Each round builds its own manager, so the shared pointer is emptied first and cannot
        // still name the one from the round before.
        GameManger::instance = nullptr;
        ride(mode, 2);
        Collider* finish = zone("Finish");
        // Steering and throttle start away from zero, so the zeros checked below prove that the
        // finish lets go of the controls.
        controllerOf(0)->steering = 0.5f;
        controllerOf(0)->acceleration = 1;
        clearEffect();
        player()->onTriggerEnter(*finish);

        EXPECT_FALSE(finish->enabled()) << "the finish fires once";
        EXPECT_EQ(effect(), sound->parked.get()) << "the parked clip plays at once";
        EXPECT_TRUE(bodyOf(0)->isKinematic);
        EXPECT_FALSE(controllerOf(0)->activeControl);
        EXPECT_EQ(controllerOf(0)->steering, 0);
        EXPECT_EQ(controllerOf(0)->acceleration, 0);
        EXPECT_FLOAT_EQ(bodyOf(0)->drag, 5);
        EXPECT_TRUE(log::contains("Current Mode Value = " + std::to_string(mode)));
        // The two waits, 0.9 s and then 1.1 s in total, enclose the one-second delay between
        // crossing the finish and the panel.
        seconds(0.9f);
        EXPECT_FALSE(manager->levelComplete->activeSelf());
        seconds(0.2f);
        EXPECT_TRUE(manager->levelComplete->activeSelf());
        // Leave the next round a fresh scene.
        for (const auto& root : world.roots())
            if (root.get() != &sound->object() && root.get() != &camera->object()) world.destroy(root.get());
        // The frame lets the destroyed objects really go before the next round builds a scene of
        // its own.
        frames(1);
    }
}

TEST_F(ZoneTest, SpeedCheckFinishAtExactlyMaxSpeedCompletes) {
    ride(4, 2);
    // Exactly the speed this level demands. The limit is inclusive: 40 completes the level, while
    // 39.99 in the next test fails it.
    controllerOf(0)->speed = 40;
    clearEffect();
    player()->onTriggerEnter(*zone("Finish"));
    EXPECT_EQ(effect(), nullptr) << "the speed check plays no parked clip";
    // Neither panel may be open yet. A passed speed check waits its second like the other
    // finishes, whereas a failed one is shown at once.
    EXPECT_FALSE(manager->levelComplete->activeSelf());
    EXPECT_FALSE(manager->levelFailPanel->activeSelf());
    seconds(1.1f);
    EXPECT_TRUE(manager->levelComplete->activeSelf());
    EXPECT_EQ(store.getInt("SpeedCheck"), 3);
}

TEST_F(ZoneTest, SpeedCheckFinishBelowMaxSpeedFailsAtOnce) {
    ride(4, 2);
    controllerOf(0)->speed = 39.99f;
    player()->onTriggerEnter(*zone("Finish"));
    EXPECT_TRUE(manager->levelFailPanel->activeSelf());
    // Waits past the one-second delay, to catch a completion that was started although the level
    // had already failed.
    seconds(1.5f);
    EXPECT_FALSE(manager->levelComplete->activeSelf());
    // Progress must still be the 2 written by ride(). The fallback of 1 differs from it, so a lost
    // key would be noticed as well.
    EXPECT_EQ(store.getInt("SpeedCheck", 1), 2);
}

TEST_F(ZoneTest, CheckpointsOpenOneAtATimeInOrder) {
    ride(3, 1);
    const auto& cps = levelOf(3, 1)->checkPoints;
    ASSERT_TRUE(cps[0]->activeSelf());
    // Entering checkpoint i hides it and shows i + 1. The last of the three has no follower, so
    // the inner check is skipped there instead of reading past the list.
    for (int i = 0; i < 3; ++i) {
        player()->onTriggerEnter(*cps[static_cast<std::size_t>(i)]->getComponent<Collider>());
        EXPECT_FALSE(cps[static_cast<std::size_t>(i)]->activeSelf());
        if (i + 1 < 3) {
            EXPECT_TRUE(cps[static_cast<std::size_t>(i) + 1]->activeSelf());
        }
    }
    EXPECT_EQ(player()->count, 3);
    EXPECT_TRUE(log::contains("3count"));
    // Checked again at the end, because a checkpoint opened later could have brought an earlier
    // one back.
    for (const auto& cp : cps)
        EXPECT_FALSE(cp->activeSelf());
}

TEST_F(ZoneTest, NoGravityZoneSwitchesGravityOffUntilTheBikeLeaves) {
    ride(1, 3);
    // Enter and exit are called directly, so the bike need not overlap the zone. Gravity must
    // return on exit, or the bike would go on floating for the rest of the level.
    Collider* z = zone("NoGravity");
    player()->onTriggerEnter(*z);
    EXPECT_FALSE(bodyOf(0)->useGravity);
    player()->onTriggerExit(*z);
    EXPECT_TRUE(bodyOf(0)->useGravity);
}

// The fall is seen first: the level fails a little over a second later.
TEST_F(ZoneTest, GroundEndsALevelOnceTheFallIsSeen) {
    ride(0, 2);
    player()->onTriggerEnter(*zone("Ground"));
    frames(50);
    // A second contact during the wait must neither fail the level at once nor start the wait
    // again. The failure comes within 15 frames of it, about 65 after the first contact; a wait
    // begun afresh would need more than 50.
    player()->onTriggerEnter(*zone("Ground"));
    EXPECT_FALSE(manager->levelFailPanel->activeSelf());
    EXPECT_TRUE(manager->isGameStarted);
    frames(15);
    EXPECT_TRUE(manager->levelFailPanel->activeSelf());
    EXPECT_FALSE(manager->isGameStarted);
}

// The state of the bike as it enters the objective zone, and whether the level's rule counts as
// broken. velocity goes to the body and speed to the controller; they are separate values because
// the slow rule is tested through the first and the speed limit through the second.
struct RuleCase {
    int level;
    bool leftLampOn;
    float velocity;
    float speed;
    bool broken;
};

class RuleTest : public ZoneTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, ObjectiveZoneJudgesTheRuleOfTheLevel) {
    const RuleCase c = GetParam();
    ride(0, c.level);
    player()->leftBlinker->setActive(c.leftLampOn);
    bodyOf(0)->setVelocity({0, 0, c.velocity});
    controllerOf(0)->speed = c.speed;
    // Cleared first, so that a drag of 4 can only come from the broken rule and a drag of 0 shows
    // that a kept rule does not brake the bike.
    bodyOf(0)->drag = 0;
    player()->onTriggerEnter(*zone("objective"));

    EXPECT_EQ(manager->rulesNotFollowedPanel->activeSelf(), c.broken);
    EXPECT_FLOAT_EQ(bodyOf(0)->drag, c.broken ? 4.0f : 0.0f);
    EXPECT_FALSE(manager->levelFailPanel->activeSelf()) << "a broken rule does not end the level";
    const auto& events = kits::analytics::AnalyticsAgent::shared().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "Rules Follow Level " + std::to_string(c.level) + " Failed");
}

// Both limits are inclusive: a velocity of 8 and a speed of 60 pass, 8.01 and 60.5 do not. Levels
// 7 and 9 are broken even at a standstill with the lamp on, while levels 0 and 5 accept a velocity
// of 50 and a speed of 99.
INSTANTIATE_TEST_SUITE_P(Levels, RuleTest,
                         ::testing::Values(RuleCase{1, true, 0, 0, false},  // indicator on
                                           RuleCase{2, false, 0, 0, true},  // indicator off
                                           RuleCase{3, false, 8, 0, false}, // exactly the slow limit
                                           RuleCase{4, false, 8.01f, 0, true},
                                           RuleCase{5, false, 50, 99, false}, // no rule
                                           RuleCase{6, false, 0, 60, false},  // exactly the speed limit
                                           RuleCase{6, false, 0, 60.5f, true},
                                           RuleCase{7, true, 0, 0, true}, // no entry, whatever the bike does
                                           RuleCase{9, true, 0, 0, true}, RuleCase{0, false, 50, 99, false}));

TEST_F(ZoneTest, ObjectiveZonesOutsideRulesAndSpeedModesJudgeNothing) {
    // Level 7 is broken in rules mode whatever the bike does, so a closed panel here shows that
    // the mode, not the level number, decides whether the zone judges.
    ride(1, 7);
    player()->onTriggerEnter(*zone("objective"));
    EXPECT_FALSE(manager->rulesNotFollowedPanel->activeSelf());
    EXPECT_FALSE(manager->levelFailPanel->activeSelf());
}

class SmallZoneTest : public RideTest {
protected:
    // Builds the scene once for the small components and keeps two colliders: that of bike 0,
    // which the zones must react to, and that of an untagged car, which they must ignore.
    void SetUp() override {
        RideTest::SetUp();
        build();
        frames(1);
        bikeCollider = bikeObject(0)->getComponent<Collider>();
        SceneObject* car = world.createObject("Car");
        car->tag = "Untagged";
        otherCollider = car->addComponent<BoxCollider>();
    }
    Collider* bikeCollider = nullptr;
    Collider* otherCollider = nullptr;
};

TEST_F(SmallZoneTest, TrafficLightJudgesTheLampWhenTheBikeLeaves) {
    SceneObject* lights = world.createObject("Lights");
    auto* light = lights->addComponent<game::CheckTrafficLights>();
    light->green = world.createObject("Green");
    EXPECT_EQ(game::CheckTrafficLights::instance.get(), light);

    // Leaving on green comes first and must leave the flag down, which also shows that a light
    // without a yellow lamp can be judged.
    light->onTriggerExit(*bikeCollider);
    EXPECT_FALSE(light->notFollowed);
    EXPECT_FALSE(manager->rulesNotFollowedPanel->activeSelf());

    light->green->setActive(false);
    // The car has to leave before the bike does. After the bike has raised the flag, a car wrongly
    // judged could no longer be told apart.
    light->onTriggerExit(*otherCollider);
    EXPECT_FALSE(light->notFollowed) << "only the player's bike is judged";
    light->onTriggerExit(*bikeCollider);
    EXPECT_TRUE(light->notFollowed);
    EXPECT_FALSE(manager->rulesNotFollowedPanel->activeSelf()) << "a light run costs stars, the ride goes on";
    EXPECT_TRUE(log::contains("Red light: Crossed before the light turned green"));

    // The flag is judged anew at each exit, so a crossing on green takes it down again after a
    // light that was run.
    light->green->setActive(true);
    light->onTriggerExit(*bikeCollider);
    EXPECT_FALSE(light->notFollowed);
}

// A yellow light is broken only by a bike that could have stopped before the zone when it turned.
TEST_F(SmallZoneTest, AYellowIsBrokenOnlyByABikeThatCouldHaveStopped) {
    // distance is the gap between the bike and the near side of the zone as the light turns. At 20
    // m/s a gap of 10 m is too short to stop in, so crossing is allowed, while 40 m is enough and
    // crossing breaks the light. At 12 m/s with no gap left the bike cannot stop either.
    struct Case {
        float speed, distance;
        bool broken;
    };
    // The bike's full braking here is 1 g: 20 m/s stops in about 20 m, 5 m/s in 1.3 m.
    for (const Case c : {Case{20, 10, false}, Case{20, 40, true}, Case{5, 3, true}, Case{12, 0, false}}) {
        SceneObject* zone = world.createObject("Lights");
        zone->addComponent<BoxCollider>()->size = {5.5f, 4, 4};
        auto* light = zone->addComponent<game::CheckTrafficLights>();
        light->green = world.createObject("Green");
        light->yellow = world.createObject("Yellow");
        light->yellow->setActive(false);
        // The zone's box is 4 deep around the origin, so its near side lies at z = -2. A distance
        // of 10 therefore puts the bike at z = -12, riding towards it.
        bikeObject(0)->setPosition({0, 0, -2 - c.distance});
        bodyOf(0)->isKinematic = false;
        bodyOf(0)->setVelocity({0, 0, c.speed});
        // The light has to be seen green for a while before it turns, and yellow for a while
        // before the bike leaves. The bike rolls on in these frames, and the rows leave room for
        // that: 5 m/s needs 1.3 m of its 3 m.
        frames(2);
        light->green->setActive(false);
        light->yellow->setActive(true);
        frames(2);
        light->onTriggerExit(*bikeCollider);
        EXPECT_EQ(light->notFollowed, c.broken) << c.speed << " m/s, " << c.distance << " m off";
        // Switched off so that the light of this round cannot react to the bike in the next.
        zone->setActive(false);
    }
}

TEST_F(SmallZoneTest, StopPointClearsItselfAndItsStopper) {
    SceneObject* stop = world.createObject("Stop");
    auto* point = stop->addComponent<game::StopPoint>();
    point->Stopper = world.createObject("Stopper");
    // The car tries the zone first and must leave the stopper standing. After the bike both
    // objects are off, so the opposite order would prove nothing about the car.
    point->onTriggerStay(*otherCollider);
    EXPECT_TRUE(point->Stopper->activeSelf());
    point->onTriggerStay(*bikeCollider);
    EXPECT_FALSE(point->Stopper->activeSelf());
    EXPECT_FALSE(stop->activeSelf());
}

TEST_F(SmallZoneTest, ParkingPlaysTheParkedClipOnceAfterTwoSecondsInside) {
    auto* bay = world.createObject("Bay")->addComponent<game::ParkingScript>();
    bay->onTriggerEnter(*bikeCollider);
    EXPECT_TRUE(bodyOf(0)->isKinematic) << "the bike stops where it enters";
    // The callbacks are called by hand with no frames running, so the step length must be set
    // here. Each stay call then counts 0.02 s, and 99 of them make 1.98 s.
    world.time().deltaTime = 0.02f;
    clearEffect();
    for (int step = 0; step < 99; ++step)
        bay->onTriggerStay(*bikeCollider);
    EXPECT_EQ(effect(), nullptr) << "1.98 s inside is not parked";
    EXPECT_FALSE(bay->parked);
    // Goes on to 2.98 s in all instead of stopping at the hundredth call, because repeated sums of
    // 0.02 need not land on exactly 2.
    for (int step = 0; step < 50; ++step)
        bay->onTriggerStay(*bikeCollider);
    EXPECT_TRUE(bay->parked);
    EXPECT_EQ(effect(), sound->parked.get());
    EXPECT_FALSE(bodyOf(0)->isKinematic) << "parked, the bike rides on to the finish";
    clearEffect();
    // Another four seconds inside, twice the time needed, would play the clip again if the bay
    // kept counting after it was parked in.
    for (int step = 0; step < 200; ++step)
        bay->onTriggerStay(*bikeCollider);
    EXPECT_EQ(effect(), nullptr) << "parked once";
    EXPECT_TRUE(log::contains("checking parking"));
    bay->onTriggerEnter(*bikeCollider);
    EXPECT_FALSE(bodyOf(0)->isKinematic) << "a bay parked in holds the bike no more";
}

TEST_F(SmallZoneTest, HalfPointAndPedestrianZoneReactToThePlayerOnly) {
    auto* half = world.createObject("Half")->addComponent<game::HalfPoint>();
    half->onTriggerEnter(*otherCollider);
    EXPECT_FALSE(half->halfLapOver);
    half->onTriggerEnter(*bikeCollider);
    EXPECT_TRUE(half->halfLapOver);

    auto* peds = world.createObject("Peds")->addComponent<game::CheckCollision>();
    SceneObject* man = world.createObject("Man");
    man->setActive(false);
    peds->peeps.push_back(man);
    // The first log line appears for any collider, the second and the pedestrians only for the
    // player's bike. The absence of the second line must be checked before the bike enters, since
    // the log keeps what was written.
    peds->onTriggerEnter(*otherCollider);
    EXPECT_TRUE(log::contains("hell 01"));
    EXPECT_FALSE(man->activeSelf());
    EXPECT_FALSE(log::contains("hell 02"));
    peds->onTriggerEnter(*bikeCollider);
    EXPECT_TRUE(man->activeSelf());
    EXPECT_TRUE(log::contains("hell 02"));
}

} // namespace
} // namespace ridetest
