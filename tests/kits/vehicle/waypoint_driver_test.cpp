// The waypoint driver on small tracks built in code on the flat test yard: it laps a loop, steers
// at its line, slows for bends by how sharp they are, brakes for a vehicle in front and gets past
// it, backs off a wall and is put back on the route, spreads a field by skill, and replays
// exactly for a seed.
#include "tests/kits/bike/bike_fixture.h"

#include "engine/core/random.h"
#include "kits/vehicle/vehicle_types.h"
#include "kits/vehicle/waypoint_driver.h"
#include "kits/vehicle/waypoint_route.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace biketest {
namespace {

using kits::vehicle::WaypointDriver;
using kits::vehicle::WaypointRoute;

/// Six waypoints: two long straights, bends of 60 to 90 degrees and a slant back to the start.
const std::vector<Vec3> kLoop = {{0, 0, 40},    {0, 0, 120},  {60, 0, 150},
                                 {120, 0, 120}, {120, 0, 40}, {60, 0, -10}};

// Shortest distance on the ground from a point to the closed line through the loop's points.
// Neighbouring points must differ, or the division by the leg's squared length is by zero; an
// empty loop gives 1e9.
float distanceToLoop(Vec3 p, const std::vector<Vec3>& loop) {
    float best = 1e9f;
    // The loops lie at height 0, so the rider's own height must not count as distance.
    p.y = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        // Each leg runs from the point before to this one. At i = 0 the index wraps to the last
        // point, which adds the closing leg.
        Vec3 a = loop[(i + loop.size() - 1) % loop.size()], b = loop[i];
        Vec3 ab = b - a;
        // How far along the leg the nearest point lies, held between its ends. For p = (5, 0, 80)
        // and the leg from (0, 0, 40) to (0, 0, 120) it is 3200 / 6400 = 0.5, so the nearest point
        // is (0, 0, 80) and the distance 5.
        float t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, distance(p, a + ab * t));
    }
    return best;
}

class DriverTest : public BikeTest {
protected:
    // Seeds the shared random source before every test, so that what a driver draws does not
    // depend on which tests ran earlier.
    void SetUp() override {
        BikeTest::SetUp();
        kits::registerVehicleTypes();
        engine::random::seed(7);
    }

    // Waypoints are ridden in the order of `points`. `shift` moves the whole route, so several
    // riders can each have a copy of the same loop in one world.
    WaypointRoute* makeRoute(const std::vector<Vec3>& points, Vec3 shift = {}) {
        SceneObject* root = world.createObject("Route");
        auto* route = root->addComponent<WaypointRoute>();
        for (std::size_t i = 0; i < points.size(); ++i) {
            SceneObject* w = world.createObject("Waypoint" + std::to_string(i), root);
            w->setPosition(points[i] + shift);
            route->waypoints.push_back(w);
        }
        return route;
    }
    // Puts a driver on the bike and returns it before any frame has run, so a test can still set
    // its first waypoint, shares or hold line.
    WaypointDriver* drive(BikeController* b, WaypointRoute* route, float accuracy = 1) {
        auto* d = b->object().addComponent<WaypointDriver>();
        d->route = route;
        d->lineAccuracy = accuracy;
        return d;
    }
};

TEST_F(DriverTest, LapsTheLoopOnItsLine) {
    WaypointDriver* d = drive(bike, makeRoute(kLoop));
    float widest = 0, fastest = 0;
    for (int i = 0; i < 4500; ++i) { // 90 s, from a start off to the side of the loop
        frames(1);
        // The first 250 frames, 5 s, are left out, because the bike starts away from the loop and
        // would set the widest distance there.
        if (i > 250) widest = std::max(widest, distanceToLoop(bikeObject().position(), kLoop));
        fastest = std::max(fastest, bike->forwardSpeed);
    }
    EXPECT_GE(d->waypointsPassed, 2 * static_cast<int>(kLoop.size())) << "two laps and more in 90 s";
    // The index goes up by one for each waypoint passed and wraps at six: after 13 passes it is 13
    // % 6 = 1.
    EXPECT_EQ(d->currentWaypoint, d->waypointsPassed % static_cast<int>(kLoop.size()));
    EXPECT_LT(widest, 8) << "it cuts corners, but stays near the loop";
    // topSpeed is in km/h and forwardSpeed in m/s, hence the 3.6; half a metre per second is
    // allowed for overshoot.
    EXPECT_LE(fastest, d->topSpeedShare * bike->topSpeed / 3.6f + 0.5f) << "never past its share";
    EXPECT_EQ(d->reverses, 0);
    EXPECT_EQ(d->resets, 0);
    EXPECT_FALSE(d->stuck);
}

TEST_F(DriverTest, SteersTowardsItsLineEitherSide) {
    // The same start mirrored: for side 1 the bike stands at x = 200 with its line at 210, for
    // side -1 at -200 with the line at -210.
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * 200;
        const float line = x0 + side * 10;
        BikeController* b = makeBike({x0, 0, 0});
        // Starting at waypoint 1 puts the driver on the long leg along z at once; otherwise it
        // would first make for the point behind it. The third point lies well off to the side and
        // only closes the route.
        drive(b, makeRoute({{line, 0, -30}, {line, 0, 400}, {x0 + side * 60, 0, 200}}))->currentWaypoint = 1;
        float angled = 0;
        for (int i = 0; i < 100; ++i) {
            frames(1);
            // Multiplied by the side, a turn towards the line counts as positive in both runs.
            angled = std::max(angled, b->steerAngle * side);
        }
        EXPECT_GT(angled, 0.9f * b->maxSteerAngle) << "full lock to the " << (side > 0 ? "right" : "left");
        seconds(4);
        EXPECT_NEAR(b->object().position().x, line, 1) << "and onto its line";
        EXPECT_NEAR(b->steering, 0, 0.1f) << "where it rides straight";
    }
}

class BendSpeedTest : public DriverTest, public ::testing::WithParamInterface<float> {};

// Placed 12 m before a bend: the sharper the bend, the slower it wants to go into it.
TEST_P(BendSpeedTest, SharperBendsAreTakenSlower) {
    // Builds a bike and a route with one bend of the given angle, runs a single frame and returns
    // the speed the driver wants. The leg out points along (sin t, cos t): 0 degrees goes straight
    // on along z, 90 degrees turns to +x.
    auto targetBefore = [&](float degrees, float x) {
        const float t = degrees * kDeg2Rad;
        const Vec3 corner{x, 0, 52};
        BikeController* b = makeBike({x, 0, 40});
        WaypointDriver* d =
            drive(b, makeRoute({{x, 0, -150}, corner, corner + Vec3{std::sin(t), 0, std::cos(t)} * 80}));
        d->currentWaypoint = 1;
        frames(1);
        return d->targetSpeed;
    };
    // The three bikes stay in the same world, so each gets its own x, at least 200 m from the
    // others, to keep them out of each other's way.
    const float here = targetBefore(GetParam(), -200);
    const float sharper = targetBefore(GetParam() + 30, 200);
    const float straight = targetBefore(0, 400);
    EXPECT_LT(sharper, here) << "a sharper bend than " << GetParam() << " degrees";
    EXPECT_LT(here, straight);
    EXPECT_NEAR(straight, 0.9f * bike->topSpeed / 3.6f, 0.01f) << "no bend: its share of the top speed";
}

INSTANTIATE_TEST_SUITE_P(Bends, BendSpeedTest, ::testing::Values(30.0f, 60.0f, 90.0f, 120.0f));

// Shares of the tyres' grip: a bend's speed and the braking before it grow with the root of the
// grip; with the shares at 1 the rider's own m/s² hold on any tyres, as traffic rides.
TEST_F(DriverTest, ABendsSpeedFollowsTheTyresGripByItsShares) {
    // As above with a right-angle bend, but with the tyres' grip chosen and every other limit
    // moved out of the way, so that only the grip or the fixed figures decide the speed.
    auto targetBefore = [&](float grip, float x, bool shares) {
        const Vec3 corner{x, 0, 52};
        BikeController* b = makeBike({x, 0, 40});
        b->grip = grip;
        b->brakeTorque = 5000; // the tyres, not the brakes, limit the braking
        WaypointDriver* d = drive(b, makeRoute({{x, 0, -150}, corner, corner + Vec3{80, 0, 0}}));
        d->currentWaypoint = 1;
        d->steeringShare = 100; // the grip alone holds the bend
        d->brakingShare = 1;
        if (shares) {
            // Fixed limits set too high to matter, which leaves the shares of the grip in charge.
            d->cornerGrip = d->plannedBraking = 50;
            d->cornerGripShare = 0.5f;
            d->brakingGripShare = 0.4f;
        } else {
            d->cornerGrip = 5;
            d->plannedBraking = 4;
        }
        frames(1);
        return d->targetSpeed;
    };
    // The speed wanted before a bend squared is the bend's speed squared plus twice the braking
    // times the distance. Both parts grow in step with the grip, so the ratio is the root of 1.2 /
    // 0.8 = 1.5, about 1.22. If only one of them followed the grip, the ratio would come out
    // lower.
    EXPECT_NEAR(targetBefore(1.2f, 200, true) / targetBefore(0.8f, -200, true), std::sqrt(1.5f), 0.01f);
    EXPECT_FLOAT_EQ(targetBefore(1.2f, 400, false), targetBefore(0.8f, 600, false));
}

TEST_F(DriverTest, BrakesForTheVehicleInFrontAndGetsPastIt) {
    // A bike stopped in the lane 200 m ahead, on a long straight: far enough to be up to speed
    // when it comes up behind it.
    BikeController* parked = makeBike({0, 0, 200});
    WaypointDriver* d = drive(bike, makeRoute({{0, 0, -50}, {0, 0, 600}, {60, 0, 300}}));
    d->currentWaypoint = 1;
    float closest = 1e9f, slowest = 1e9f, fastest = 0;
    // Stops 5 m short of the parked bike's z, so `closest` and `slowest` describe the approach;
    // whether it got past is judged after the 20 s below.
    for (int i = 0; i < 3000 && bikeObject().position().z < 195; ++i) {
        frames(1);
        const float gap = distance(bikeObject().position(), parked->object().position());
        closest = std::min(closest, gap);
        // The speed from open road and the speed from the last 12 m are kept apart, so that the
        // pull away from rest does not pass for braking.
        if (gap > 30) fastest = std::max(fastest, bike->speed);
        if (gap < 12) slowest = std::min(slowest, bike->speed);
    }
    EXPECT_GT(closest, 2) << "it never ran into the bike";
    EXPECT_LT(slowest, 0.6f * fastest) << "it braked for it";
    seconds(20);
    EXPECT_GT(bikeObject().position().z, 240) << "and did not stay stuck behind it";
    EXPECT_LT(distance(parked->object().position(), Vec3{0, 0, 200}), 1) << "nor pushed it out of the way";
    EXPECT_EQ(d->resets, 0);
}

TEST_F(DriverTest, StopsAtAHoldLineWaitsThereUnstuckAndGoesOnceReleased) {
    WaypointDriver* d = drive(bike, makeRoute({{0, 0, -50}, {0, 0, 600}, {60, 0, 300}}));
    d->currentWaypoint = 1;
    d->holding = true;
    d->holdLine = {0, 0, 80};
    seconds(20);
    EXPECT_LT(bike->speed, 1) << "standing at the line";
    // The distance is positive before the line and negative beyond it, so the bike has to stand
    // between 2 m short and half a metre over.
    EXPECT_GT(d->holdDistance, -0.5f) << "not over it";
    EXPECT_LT(d->holdDistance, 2);
    EXPECT_GT(bike->brakeInput, 0) << "on the brake, not creeping";
    EXPECT_FALSE(d->stuck);
    EXPECT_EQ(d->reverses, 0) << "a held line is no reason to back off";
    d->holding = false;
    seconds(5);
    EXPECT_GT(bikeObject().position().z, 100) << "released: on its way";
}

TEST_F(DriverTest, APatientDriverQueuesBehindAStandingVehicleForItsQueueTime) {
    makeBike({0, 0, 60});
    WaypointDriver* d = drive(bike, makeRoute({{0, 0, -50}, {0, 0, 600}, {60, 0, 300}}));
    d->currentWaypoint = 1;
    // No width to pass in, so waiting is the only thing left to do until the queue time runs out.
    d->passWidth = 0;
    d->queueTime = 15;
    d->topSpeedShare = 0.4f; // town speed, as traffic rides
    // The 14 s include the ride up to the standing bike, so the wait itself is still shorter than
    // the 15 s queue time. By 28 s it has run out, and exactly one recovery, a reverse or a reset,
    // is expected.
    seconds(14);
    EXPECT_LT(bike->speed, 1);
    EXPECT_LT(bikeObject().position().z, 57) << "behind it, not touching";
    EXPECT_GT(bike->brakeInput, 0) << "waiting on the brake";
    EXPECT_EQ(d->reverses, 0) << "still queueing";
    seconds(14);
    EXPECT_EQ(d->reverses + d->resets, 1) << "past its queue time, with no room to pass: stuck";
}

TEST_F(DriverTest, APatientDriverThatMayPassPullsOutRoundAStandingVehicleOnlyAfterItsQueueTime) {
    makeBike({0, 0, 60});
    // Unlike the test before, passWidth keeps its default, so the driver has room to pull out once
    // its patience ends.
    WaypointDriver* d = drive(bike, makeRoute({{0, 0, -50}, {0, 0, 600}, {60, 0, 300}}));
    d->currentWaypoint = 1;
    d->queueTime = 15;
    d->topSpeedShare = 0.4f;
    seconds(14);
    EXPECT_LT(bikeObject().position().z, 57) << "queueing, not passing";
    EXPECT_LT(std::fabs(bikeObject().position().x), 0.5f);
    seconds(20);
    EXPECT_GT(bikeObject().position().z, 70) << "then round it and on";
    EXPECT_LE(d->reverses, 1) << "backing off once if it stood too close to turn out";
    EXPECT_EQ(d->resets, 0);
}

TEST_F(DriverTest, BacksOffAWallThenIsPutBackOnTheRoute) {
    // The box is 40 wide and stands across the leg from z = -50 to 300, with its near face at z =
    // 24.5, so the route cannot be followed without meeting it.
    SceneObject* wall = world.createObject("Wall");
    wall->setPosition({0, 1.5f, 25});
    wall->addComponent<BoxCollider>()->size = {40, 3, 1};
    const std::vector<Vec3> loop = {{0, 0, -50}, {0, 0, 300}, {50, 0, 150}};
    WaypointDriver* d = drive(bike, makeRoute(loop));
    d->currentWaypoint = 1;
    bool backedOff = false;
    for (int i = 0; i < 1500 && d->resets == 0; ++i) {
        frames(1);
        // Checked in every frame the driver calls itself stuck, not just once, so it may not go
        // forward at any time while backing off.
        if (d->stuck) {
            backedOff = true;
            EXPECT_TRUE(bike->gearShift) << "backing off is in reverse";
        }
    }
    EXPECT_TRUE(backedOff);
    EXPECT_EQ(d->reverses, 1);
    ASSERT_EQ(d->resets, 1) << "stuck again soon after backing off: put back";
    // One more frame before the pose is read, as the loop ends in the frame that counts the reset.
    frames(1);
    // The driver began with waypoint 1 as its target and never reached it, so waypoint 0 counts as
    // the last one passed.
    EXPECT_LT(distance(bikeObject().position(), loop[0]), 0.5f) << "on the waypoint it passed last";
    // Both are unit vectors, so 0.99 allows about 8 degrees off the leg.
    EXPECT_GT(dot(bikeObject().forward(), normalize(loop[1] - loop[0])), 0.99f) << "facing the next";
    EXPECT_LT(bike->speed, 1) << "at rest";
    EXPECT_FALSE(d->stuck);
}

TEST_F(DriverTest, AHeldRiderIsNeverStuck) {
    WaypointDriver* d = drive(bike, makeRoute(kLoop));
    // A kinematic body cannot move however hard the driver tries, as when riders are held before a
    // start. Those 8 s must not count as being stuck, neither now nor after the release.
    body->isKinematic = true;
    seconds(8);
    EXPECT_EQ(d->reverses + d->resets, 0);
    body->isKinematic = false;
    seconds(5);
    EXPECT_GT(d->waypointsPassed, 0);
    EXPECT_EQ(d->reverses + d->resets, 0);
}

TEST_F(DriverTest, FallingOffTheWorldPutsItBack) {
    WaypointDriver* d = drive(bike, makeRoute(kLoop));
    bikeObject().setPosition({2000, -30, 0});
    frames(2);
    // Exactly one: the bike must not be reset again in the frame after it was put back.
    EXPECT_EQ(d->resets, 1);
    EXPECT_LT(distanceToLoop(bikeObject().position(), kLoop), 1);
}

TEST_F(DriverTest, SkillSpreadsTheField) {
    // Each on a loop of its own, side by side; the same seed for both.
    struct Rider {
        float share, accuracy;
        WaypointDriver* driver = nullptr;
        float widest = 0;
    };
    // The cautious share is under what the bends and the bike's pull allow on this loop's straights.
    std::vector<Rider> riders = {{0.95f, 1}, {0.4f, 1}, {0.95f, 0}};
    for (std::size_t i = 0; i < riders.size(); ++i) {
        // Loops start 250 m apart and are 120 m wide, which leaves 130 m between neighbours.
        const Vec3 shift{-400.0f + 250 * static_cast<float>(i), 0, 0};
        BikeController* b = makeBike(shift);
        riders[i].driver = drive(b, makeRoute(kLoop, shift), riders[i].accuracy);
        riders[i].driver->topSpeedShare = riders[i].share;
        riders[i].driver->lineWidth = 4;
    }
    for (int f = 0; f < 2000; ++f) {
        frames(1);
        if (f < 250) continue; // away from the start, off to the side of the loop
        for (std::size_t i = 0; i < riders.size(); ++i) {
            // Has to be the same shift as at the start; taking it off brings each rider back onto
            // kLoop's own coordinates for the distance check.
            const Vec3 shift{-400.0f + 250 * static_cast<float>(i), 0, 0};
            Vec3 at = riders[i].driver->object().position() - shift;
            at.y = 0;
            // Along the legs only: every rider rounds the corners, by its speed.
            const bool nearCorner = std::any_of(kLoop.begin(), kLoop.end(),
                                                [&](Vec3 corner) { return distance(at, corner) < 25; });
            if (!nearCorner) riders[i].widest = std::max(riders[i].widest, distanceToLoop(at, kLoop));
        }
    }
    EXPECT_GT(riders[0].driver->waypointsPassed, riders[1].driver->waypointsPassed)
        << "more daring, further on";
    EXPECT_GT(riders[2].widest, riders[0].widest + 1) << "a loose line strays wider";
    for (const Rider& r : riders)
        EXPECT_EQ(r.driver->resets, 0);
}

/// Three riders on one loop with loose lines; their positions after `frameCount` frames.
std::vector<Vec3> raceOnce(std::uint64_t seed, int frameCount) {
    // Seeded before anything is built, so draws made while setting up come from the seed too.
    engine::random::seed(seed);
    // A world of its own for each race, so that nothing from the fixture or an earlier race
    // carries over into the replay.
    World w;
    w.addSystem(std::make_unique<PhysicsWorld>());
    flatYard(w);
    SceneObject* root = w.createObject("Route");
    auto* route = root->addComponent<WaypointRoute>();
    // All share one name; the order of the route comes from the list alone.
    for (const Vec3& p : kLoop) {
        SceneObject* o = w.createObject("Waypoint", root);
        o->setPosition(p);
        route->waypoints.push_back(o);
    }
    std::vector<SceneObject*> bikes;
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = w.createObject("Bike");
        // A staggered start: (-3, 0, 0), (0, 0, -4) and (3, 0, -8).
        o->setPosition({-3.0f + 3 * static_cast<float>(i), 0, static_cast<float>(-4 * i)});
        o->addComponent<Rigidbody>()->mass = 220;
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->direction = 2;
        capsule->center = {0, 0.7f, 0};
        w.createObject("Body", o);
        fitTyres(w, *o);
        o->addComponent<BikeController>();
        auto* d = o->addComponent<WaypointDriver>();
        d->route = route;
        d->lineAccuracy = 0.3f;
        bikes.push_back(o);
    }
    for (int i = 0; i < frameCount; ++i)
        w.runFrame(0.02);
    std::vector<Vec3> out;
    // Positions are copied out while the world still lives; the objects go with it on return.
    for (SceneObject* o : bikes)
        out.push_back(o->position());
    return out;
}

TEST_F(DriverTest, TheSameSeedReplaysExactly) {
    const std::vector<Vec3> first = raceOnce(42, 900);
    const std::vector<Vec3> again = raceOnce(42, 900);
    const std::vector<Vec3> other = raceOnce(43, 900);
    ASSERT_EQ(first.size(), again.size());
    bool differs = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Exact equality without a tolerance, since after 900 frames even the smallest difference
        // in the order of steps or draws may have grown.
        EXPECT_EQ(first[i], again[i]) << "rider " << i;
        // One rider ending elsewhere is enough; the seeds need not part all three.
        differs = differs || !(first[i] == other[i]);
    }
    EXPECT_TRUE(differs) << "another seed draws other lines";
}

} // namespace
} // namespace biketest
