// The bike controller on a flat yard and over a ramp: speed, brakes, steering, the frozen and
// hands-off states, staying upright, and a jump from take-off to landing.
#include "bike_fixture.h"

#include <algorithm>

namespace biketest {
namespace {

TEST_F(BikeTest, SettlesOnItsSuspensionAtRest) {
    seconds(2);
    EXPECT_TRUE(bike->grounded);
    EXPECT_NEAR(bikeObject().position().y, 0, 0.05f);
    EXPECT_LT(bike->speed, 0.5f);
    EXPECT_LT(tilt(bikeObject()), 1);
}

struct TopSpeedCase {
    float topSpeed;
    float power; // kW
};

class TopSpeedTest : public BikeTest, public ::testing::WithParamInterface<TopSpeedCase> {};

// The peak is tracked over all 1500 frames (30 s) because a bike that overshot and settled back
// would pass a check of the final speed alone. For a top speed of 40 the final speed must exceed
// 38.8 and the peak must stay below 40.4.
TEST_P(TopSpeedTest, ThrottleReachesTopSpeedAndNoMore) {
    bike->topSpeed = GetParam().topSpeed;
    bike->power = GetParam().power;
    bike->acceleration = 1;
    float fastest = 0;
    for (int i = 0; i < 1500; ++i) {
        frames(1);
        fastest = std::max(fastest, bike->speed);
    }
    EXPECT_GT(bike->speed, GetParam().topSpeed * 0.97f);
    EXPECT_LT(fastest, GetParam().topSpeed * 1.01f);
    EXPECT_GT(bikeObject().position().z, 50) << "it rides along its facing (+Z)";
    EXPECT_NEAR(heading(bikeObject()), 0, 0.25f) << "and holds its line";
}

INSTANTIATE_TEST_SUITE_P(Bikes, TopSpeedTest,
                         ::testing::Values(TopSpeedCase{40, 5}, TopSpeedCase{90, 15}, TopSpeedCase{150, 40}));

TEST_F(BikeTest, HalfThrottlePullsMoreSlowly) {
    // From a rolling start, where neither rear tyre spins.
    BikeController* other = makeBike({10, 0, 0});
    // makeBike has also moved the fixture's body pointer to the second bike, so this test reads
    // both bikes through their controllers.
    bike->acceleration = other->acceleration = 1;
    // Runs until both bikes have reached 40, for at most 500 frames. They need not get there
    // together, so each gain is measured from that bike's own starting speed.
    for (int i = 0; i < 500 && (bike->speed < 40 || other->speed < 40); ++i)
        frames(1);
    const float start = bike->speed, otherStart = other->speed;
    other->acceleration = 0.5f;
    seconds(2);
    const float full = bike->speed - start, half = other->speed - otherStart;
    // The band is wide because drag and grip keep the gain from being exactly half: if full
    // throttle gains 20, half throttle must gain between 6 and 14.
    EXPECT_LT(half, full * 0.7f);
    EXPECT_GT(half, full * 0.3f);
}

// Every way of stopping brings the bike to rest without rolling it backwards.
enum class Stop { HandBrake, FootBrake, HandsOff, Coasting };

class StopTest : public BikeTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(StopTest, StopsAndStaysStopped) {
    rideUpTo(60);
    const Stop how = GetParam();
    bike->brake = how == Stop::HandBrake;
    // Negative throttle is the foot brake. HandsOff keeps the throttle fully open, so the bike can
    // stop only if clearing activeControl overrules it.
    bike->acceleration = how == Stop::FootBrake ? -1.0f : how == Stop::HandsOff ? 1.0f : 0.0f;
    bike->activeControl = how != Stop::HandsOff;
    const float z0 = bikeObject().position().z;
    // Coasting has no brake to help it and gets 20 s; the other ways must manage in 4 s.
    seconds(how == Stop::Coasting ? 20 : 4);
    EXPECT_LT(bike->speed, 0.5f);
    const float z1 = bikeObject().position().z;
    // The inputs are still held during this extra second, so a foot brake that turned into reverse
    // drive at standstill would show up as a change in z.
    seconds(1);
    EXPECT_NEAR(bikeObject().position().z, z1, 0.02f) << "no creeping or reversing";
    if (how != Stop::Coasting) {
        EXPECT_LT(z1 - z0, 25) << "brakes bite within a short distance";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest,
                         ::testing::Values(Stop::HandBrake, Stop::FootBrake, Stop::HandsOff, Stop::Coasting));

TEST_F(BikeTest, HandBrakeOverridesTheThrottle) {
    bike->brake = true;
    bike->acceleration = 1;
    seconds(2);
    EXPECT_LT(bike->speed, 0.5f);
}

TEST_F(BikeTest, ActiveControlOffIgnoresThrottleAndSteering) {
    bike->activeControl = false;
    bike->acceleration = 1;
    bike->steering = 1;
    seconds(3);
    EXPECT_LT(bike->speed, 0.5f);
    EXPECT_NEAR(heading(bikeObject()), 0, 0.5f);
    // Throttle and steering still hold the values set above, so restoring the flag is enough to
    // make the bike pull away.
    bike->activeControl = true;
    seconds(1);
    EXPECT_GT(bike->speed, 10) << "control comes back when the flag does";
}

TEST_F(BikeTest, KinematicBodyStaysPut) {
    body->isKinematic = true;
    bike->acceleration = 1;
    bike->steering = 1;
    // The position is compared exactly later on: a kinematic body must not drift at all, not even
    // by settling on its springs.
    const Vec3 start = bikeObject().position();
    seconds(3);
    EXPECT_EQ(bikeObject().position(), start);
    EXPECT_EQ(bike->speed, 0);

    body->isKinematic = false; // unfrozen, it rides off from where it stood
    seconds(2);
    EXPECT_GT(bike->speed, 20);
}

// With gearShift set, positive throttle drives backwards: z falls and forwardSpeed turns negative.
// The limit is then reverseSpeed, with 1% of slack.
TEST_F(BikeTest, ReverseGearBacksUpSlowly) {
    bike->gearShift = true;
    bike->acceleration = 1;
    seconds(5);
    EXPECT_LT(bikeObject().position().z, -5);
    EXPECT_LT(bike->forwardSpeed, 0);
    EXPECT_LT(bike->speed, bike->reverseSpeed * 1.01f);
}

TEST_F(BikeTest, SteeringTurnsTheHeadingBothWays) {
    rideUpTo(30);
    // A little throttle keeps the bike rolling through the turn, since the turn rate is zero at
    // standstill.
    bike->acceleration = 0.3f;
    bike->steering = 1;
    seconds(1);
    const float right = heading(bikeObject());
    EXPECT_GT(right, 15) << "positive steering turns right (towards +X)";
    bike->steering = -1;
    seconds(2);
    // Compared with the heading already reached, not with zero: from 40 degrees right it must come
    // back below 10. The heading jumps from 180 to -180, so the turns are kept short.
    EXPECT_LT(heading(bikeObject()), right - 30);
}

TEST_F(BikeTest, SteersMoreSlowlyAtSpeedAndNotAtAllStanding) {
    EXPECT_EQ(bike->turnRate(0), 0);
    // The turn rate rises from zero and then falls again with speed. Two comparisons around 5 fix
    // that shape without tying the test to tuned values.
    EXPECT_GT(bike->turnRate(5), bike->turnRate(1));
    EXPECT_GT(bike->turnRate(5), bike->turnRate(25));

    bike->steering = 1;
    seconds(1);
    EXPECT_NEAR(heading(bikeObject()), 0, 0.5f) << "a standing bike does not turn on the spot";
}

TEST_F(BikeTest, StaysUprightThroughTenSecondsOfWeaving) {
    SceneObject* lean = bikeObject().findChild("Body");
    bike->acceleration = 1;
    float worstRoll = 0, deepestLean = 0;
    for (int i = 0; i < 500; ++i) {
        // Integer division switches sides every 60 frames: 0 to 59 steer right, 60 to 119 left, so
        // each side lasts 1.2 s.
        bike->steering = (i / 60) % 2 == 0 ? 1.0f : -1.0f;
        frames(1);
        worstRoll = std::max(worstRoll, roll(bikeObject()));
        // Two objects are measured: the root, which carries the physics body, must stay level,
        // while its "Body" child shows the lean.
        deepestLean = std::max(deepestLean, tilt(*lean));
    }
    EXPECT_LT(worstRoll, 3) << "the body itself never rolls (it pitches on its springs)";
    EXPECT_GT(deepestLean, 10) << "the rider leans into the turns";
    EXPECT_LE(deepestLean, bike->maxLean + 0.5f);
    EXPECT_TRUE(bike->grounded);
    EXPECT_NEAR(bikeObject().position().y, 0, 0.1f);
}

TEST_F(BikeTest, BumpingIntoAWallDoesNotTipItOver) {
    SceneObject* wall = world.createObject("Wall");
    wall->setPosition({0, 1.5f, 25});
    // Turned by 10 degrees, the wall is met at an angle, which also pushes the bike sideways. The
    // fixture adds no BikeCrash, so nothing here lays the bike down on purpose.
    wall->setEulerAngles({0, 10, 0});
    wall->addComponent<BoxCollider>()->size = {40, 3, 1};
    bike->acceleration = 1;
    float worstTilt = 0;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        worstTilt = std::max(worstTilt, tilt(bikeObject()));
    }
    EXPECT_LT(bikeObject().position().z, 25) << "the wall stops it";
    EXPECT_LT(worstTilt, 10);
}

TEST_F(BikeTest, ClimbsARampJumpsAndLandsUpright) {
    SceneObject* ramp = world.createObject("Ramp");
    // Half its height above the road, the ramp stands on the ground. It is 6 long about z 40, so
    // it ends at 43.
    ramp->setPosition({0, 0.8f, 40});
    ramp->addComponent<RampCollider>()->size = {4, 1.6f, 6};

    bike->acceleration = 1;
    float highest = 0, airborne = 0;
    bool tookOff = false, landed = false;
    float worstTiltAfterLanding = 0;
    for (int i = 0; i < 600 && !landed; ++i) {
        frames(1);
        highest = std::max(highest, bikeObject().position().y);
        // Losing the ground counts as take-off only past the ramp's middle, so a hop at its foot
        // is ignored.
        if (!bike->grounded && bikeObject().position().z > 40) {
            tookOff = true;
            airborne += 0.02f;
        }
        // A landing must follow a take-off and lie beyond z 45, clear of the ramp's end, so
        // touching the ramp again does not count.
        landed = tookOff && bike->grounded && bikeObject().position().z > 45;
    }
    ASSERT_TRUE(tookOff) << "it leaves the ground off the ramp's lip";
    ASSERT_TRUE(landed);
    EXPECT_GT(highest, 2.0f) << "it flies above the ramp's top";
    EXPECT_GT(airborne, 0.4f);
    for (int i = 0; i < 100; ++i) {
        frames(1);
        worstTiltAfterLanding = std::max(worstTiltAfterLanding, tilt(bikeObject()));
    }
    EXPECT_LT(worstTiltAfterLanding, 8);
    EXPECT_TRUE(bike->grounded);
    EXPECT_NEAR(bikeObject().position().y, 0, 0.1f);
    EXPECT_NEAR(bikeObject().position().x, 0, 0.5f) << "it keeps its line";
    EXPECT_GT(bike->speed, 40) << "and rides on";
}

TEST_F(BikeTest, FallsUnderGravityWithoutDriveInTheAir) {
    bikeObject().setPosition({0, 10, 0});
    bike->acceleration = 1;
    frames(10);
    EXPECT_FALSE(bike->grounded);
    // After 0.2 s of free fall at about 9.8 m/s² the speed is near -1.96, so -1.5 proves the fall
    // is barely held back.
    EXPECT_LT(body->velocity().y, -1.5f);
    EXPECT_NEAR(body->velocity().z, 0, 0.01f) << "no drive without ground under the wheels";
    // Falling 10 m takes about 1.4 s, which leaves the rest of the 3 s for the springs to settle.
    seconds(3);
    EXPECT_TRUE(bike->grounded);
    EXPECT_LT(roll(bikeObject()), 3);
    EXPECT_LT(tilt(bikeObject()), 6) << "only the throttle's squat pitches it";
}

TEST_F(BikeTest, NoGravityZoneLetsItFloatNotFly) {
    body->useGravity = false; // the game's gravity-free zones switch the body's gravity off
    // With no weight to balance it, a spring force that kept pushing would lift the bike higher
    // and higher.
    seconds(1);
    EXPECT_LT(bikeObject().position().y, 0.3f) << "the suspension must not push it into the sky";
}

/// One scripted ride in a world of its own: throttle, a weave, a stop.
Vec3 scriptedRide() {
    // A fresh world for each call, so nothing left from the first ride can influence the second.
    World w;
    kits::registerBikeTypes();
    w.addSystem(std::make_unique<PhysicsWorld>());
    flatYard(w);
    SceneObject* o = w.createObject("Bike");
    o->addComponent<Rigidbody>()->mass = 220;
    auto* capsule = o->addComponent<CapsuleCollider>();
    capsule->direction = 2;
    capsule->radius = 0.3f;
    capsule->center = {0, 0.7f, 0};
    fitTyres(w, *o);
    auto* b = o->addComponent<BikeController>();
    for (int i = 0; i < 400; ++i) {
        // Six seconds of full throttle, then two of foot brake. The weave is stronger to the right
        // (0.7 against 0.4), so the path is not symmetrical.
        b->acceleration = i < 300 ? 1.0f : -1.0f;
        b->steering = i % 80 < 40 ? 0.7f : -0.4f;
        w.runFrame(0.02);
    }
    return o->position();
}

TEST(BikeDeterminism, RidesTheSameEveryRun) {
    Vec3 a = scriptedRide();
    Vec3 b = scriptedRide();
    EXPECT_EQ(a, b);
    // Two bikes that had not moved would also be equal, so the ride must have covered real
    // distance.
    EXPECT_GT(length(a), 50);
}

} // namespace
} // namespace biketest
