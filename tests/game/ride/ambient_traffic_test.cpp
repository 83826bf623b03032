// The free ride's traffic against one stop line on a straight road: held at the line on red (and
// on yellow with room to stop), never by green, by the light of the other way or by a line in the
// next lane; on yellow too close to stop it goes on through; out of the free ride it is put away.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_constants.h"
#include "game/ride/ambient_traffic.h"
#include "game/ride/register_ride_types.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"
#include "kits/vehicle/vehicle_types.h"
#include "kits/vehicle/waypoint_route.h"
#include "tests/kits/bike/bike_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;
using game::AmbientTraffic;
using game::GameConstants;
using game::TrafficLightCycle;
using game::TrafficStopLine;
using kits::bike::BikeController;
using kits::vehicle::WaypointDriver;
using kits::vehicle::WaypointRoute;

// Each test builds its scene from the fixture's pieces: flat ground, a route, one vehicle driven
// along it and, where needed, a signal head with its stop line. The tests command the light, step
// the world in fixed 0.02 s frames, then read the vehicle's position, speed and driver flags.
// SetUp() has already placed the traffic, so a test only adds stop lines or swaps the traffic
// through removeTraffic() and placeTraffic(). The mode globals in GameConstants outlive a single
// test and decide whether the traffic runs at all.
constexpr float kLineZ = 60;

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        kits::registerBikeTypes();
        kits::registerVehicleTypes();
        game::registerRideTypes();
        // Free ride on and mode 0 is the pair of values under which the traffic runs. The last
        // test changes them one at a time to see it put away.
        GameConstants::freemode = 1;
        GameConstants::currentSelectedMode = 0;
        world.addSystem(std::make_unique<PhysicsWorld>());
        // The tiles are 300 long and centred at z 0, 300 and 600, so they join into ground from
        // -150 to 750, under the whole route. Centres at -0.5 with a height of 1 put the surface
        // at y 0.
        for (int iz = 0; iz < 3; ++iz) {
            SceneObject* tile = world.createObject("Ground");
            tile->setPosition({0, -0.5f, iz * 300.0f});
            tile->addComponent<BoxCollider>()->size = {300, 1, 300};
        }
        placeTraffic();
    }
    void TearDown() override { GameConstants::freemode = 0; }

    /// The traffic's root with one vehicle on a long straight route north, its drive at town pace.
    void placeTraffic() {
        SceneObject* route = world.createObject("Route");
        m_placed = {route};
        auto* loop = route->addComponent<WaypointRoute>();
        for (Vec3 p : {Vec3{0, 0, -50}, Vec3{0, 0, 600}, Vec3{30, 0, 300}}) {
            SceneObject* w = world.createObject("W", route);
            w->setPosition(p);
            loop->waypoints.emplace_back(w);
        }
        SceneObject* root = world.createObject("Traffic");
        m_placed.push_back(root);
        traffic = root->addComponent<AmbientTraffic>();
        SceneObject* group = world.createObject("Vehicles", root);
        group->setActive(false);
        traffic->vehicles = group;
        SceneObject* o = world.createObject("Car", group);
        o->addComponent<Rigidbody>()->mass = 200;
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->direction = 2;
        capsule->center = {0, 0.7f, 0};
        biketest::fitTyres(world, *o);
        bike = o->addComponent<BikeController>();
        bike->topSpeed = 50;
        driver = o->addComponent<WaypointDriver>();
        driver->route = loop;
        driver->currentWaypoint = 1;
        driver->passWidth = 0;
        driver->plannedBraking = 5;
    }
    /// Clears the road for the next case.
    void removeTraffic() {
        for (SceneObject* o : m_placed)
            world.destroy(o);
        frames(1);
    }

    /// A signal head whose riders travel along `travel`, and its stop line across the lane at `at`.
    TrafficLightCycle* stopLine(Vec3 at, float travelYaw) {
        SceneObject* head = world.createObject("Head", &traffic->object());
        // The head looks back at the riders it serves, hence the half turn: riders going north at
        // yaw 0 get a head at 180, facing south.
        head->setRotation(Quat::euler({0, travelYaw + 180, 0}));
        auto* light = head->addComponent<TrafficLightCycle>();
        SceneObject* line = world.createObject("StopLine", &traffic->object());
        line->setPosition(at);
        auto* stop = line->addComponent<TrafficStopLine>();
        stop->light = light;
        traffic->stopLines.emplace_back(stop);
        return light;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }
    // Rounding keeps the frame count exact when the division lands just under a whole number: 9 s
    // gives 450 frames.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / 0.02f))); }
    float z() const { return bike->object().position().z; }

    World world;
    AmbientTraffic* traffic = nullptr;
    BikeController* bike = nullptr;
    WaypointDriver* driver = nullptr;

private:
    std::vector<SceneObject*> m_placed;
};

TEST_F(TrafficTest, RedHoldsAtTheLineAndGreenLetsItGo) {
    TrafficLightCycle* light = stopLine({0, 0, kLineZ}, 0);
    frames(1);
    light->SetRed();
    seconds(9);
    EXPECT_TRUE(traffic->running);
    EXPECT_TRUE(driver->holding);
    EXPECT_LT(bike->speed, 1);
    // Both bounds are measured from the hold point, holdMargin before the line. The vehicle may
    // rest up to 0.5 past it or 2 short of it, so stopping far too early fails as well.
    EXPECT_LT(z(), kLineZ - driver->holdMargin + 0.5f) << "short of the line";
    EXPECT_GT(z(), kLineZ - driver->holdMargin - 2);
    // Waiting at a light must not be taken for being stuck.
    EXPECT_FALSE(driver->stuck);
    light->SetGreen();
    seconds(4);
    EXPECT_FALSE(driver->holding);
    EXPECT_GT(z(), kLineZ + 10);
}

TEST_F(TrafficTest, OnlyItsOwnWaysLightInItsOwnLaneHoldsIt) {
    struct Case {
        const char* what;
        Vec3 at;
        float travelYaw;
    };
    for (const Case& c : {Case{"the oncoming way's light", {0, 0, kLineZ}, 180},
                          Case{"the crossing way's light", {0, 0, kLineZ}, 90},
                          Case{"a line in the next lane", {5, 0, kLineZ}, 0}}) {
        SCOPED_TRACE(c.what);
        // SetUp() has already placed one set of traffic, so even the first case clears the road
        // before building its own.
        removeTraffic();
        placeTraffic();
        stopLine(c.at, c.travelYaw);
        frames(1);
        for (auto& ref : traffic->stopLines)
            ref->light->SetRed();
        seconds(9);
        EXPECT_GT(z(), kLineZ + 10);
    }
}

TEST_F(TrafficTest, YellowTooCloseToStopGoesThroughAndYellowFarOffStops) {
    TrafficLightCycle* light = stopLine({0, 0, kLineZ}, 0);
    frames(1);
    light->SetGreen();
    for (int i = 0; i < 1500 && z() < kLineZ - 6; ++i)
        frames(1);
    ASSERT_GT(bike->speed, 25);
    light->SetYellow();
    seconds(4);
    EXPECT_GT(z(), kLineZ + 5) << "through on yellow";

    removeTraffic();
    placeTraffic();
    light = stopLine({0, 0, kLineZ}, 0);
    frames(1);
    light->SetYellow();
    seconds(3.5f); // pulling away from 60 m off, into the lights' sight
    EXPECT_TRUE(driver->holding) << "40 m off: room to stop";
}

TEST_F(TrafficTest, OutOfTheFreeRideTheTrafficIsPutAway) {
    frames(2);
    EXPECT_TRUE(traffic->vehicles->activeSelf());
    GameConstants::currentSelectedMode = 3; // a mode zone's checkpoint level
    frames(1);
    EXPECT_FALSE(traffic->running);
    EXPECT_FALSE(traffic->vehicles->activeSelf());
    // No frame runs between these two assignments, so the check below shows that the traffic stays
    // away when only the free ride flag is off.
    GameConstants::currentSelectedMode = 0;
    GameConstants::freemode = 0; // a rules level
    frames(1);
    EXPECT_FALSE(traffic->vehicles->activeSelf());
}

} // namespace
