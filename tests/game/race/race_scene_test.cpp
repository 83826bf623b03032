// The "Race" scene from the real content folder: a loop of waypoints round the city, the player's
// bike on the riding controls and five computer riders of distinct bikes, names and skills, who
// get away from the grid after the countdown and ride on without getting stuck; and the race
// manager's authored set-up: the six racers, three laps, the checkpoints and the lap line.
#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/scene/content_catalogue.h"
#include "engine/ui/ui_system.h"
#include "game/race/race_ghost.h"
#include "game/race/race_rewards.h"
#include "game/race/scps_manager.h"
#include "game/register_types.h"
#include "kits/bike/bike_controller.h"
#include "kits/vehicle/waypoint_driver.h"
#include "kits/vehicle/waypoint_route.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using namespace engine;
using kits::bike::BikeController;
using kits::vehicle::WaypointDriver;
using kits::vehicle::WaypointRoute;

class RaceSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene carries the game's vehicle feedback too, so it opens as the game opens it.
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("Race", error)) << error;
        SceneObject* field = world.find("/Riders");
        ASSERT_NE(field, nullptr);
        for (const auto& o : field->children())
            if (auto* d = o->getComponent<WaypointDriver>()) riders.push_back(d);
        SceneObject* player = world.findWithTag("Player");
        ASSERT_NE(player, nullptr);
        bike = player->getComponent<BikeController>();
        ASSERT_NE(bike, nullptr);
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i)
            world.runFrame(1.0 / 60);
    }

    ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    World world;
    std::vector<WaypointDriver*> riders;
    BikeController* bike = nullptr;
};

TEST_F(RaceSceneTest, OnePlayerAndFiveDistinctRidersOnALoop) {
    EXPECT_EQ(bike->getComponent<WaypointDriver>(), nullptr) << "the player rides on the pedals";
    ASSERT_EQ(riders.size(), 5u);
    std::set<std::string> names, models;
    std::set<float> shares;
    const WaypointRoute* route = riders[0]->route.get();
    ASSERT_NE(route, nullptr);
    EXPECT_GE(route->count(), 10);
    EXPECT_LE(route->count(), 16);
    for (WaypointDriver* d : riders) {
        EXPECT_EQ(d->route.get(), route) << "one circuit for the field";
        EXPECT_NE(d->object().tag, "Player");
        names.insert(d->object().name);
        shares.insert(d->topSpeedShare);
        auto* model = d->object().findChild("Body")->getComponent<MeshRenderer>();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->model, nullptr);
        models.insert(model->model->name);
    }
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(shares.size(), 5u) << "five skills";
    EXPECT_EQ(models.size(), 5u) << "five bikes";
    EXPECT_NE(world.find("/Circuit/FinishLine"), nullptr);
}

// The rivals keep their own looks but race on a bike of the player's record, whichever it is.
TEST_F(RaceSceneTest, TheFieldRacesOnThePlayersBike) {
    for (WaypointDriver* d : riders) {
        const auto* rival = d->getComponent<BikeController>();
        ASSERT_NE(rival, nullptr);
        EXPECT_EQ(rival->topSpeed, bike->topSpeed) << d->object().name;
        EXPECT_EQ(rival->power, bike->power) << d->object().name;
        EXPECT_EQ(rival->brakeTorque, bike->brakeTorque) << d->object().name;
        EXPECT_EQ(rival->grip, bike->grip) << d->object().name;
        EXPECT_EQ(rival->cornering, bike->cornering) << d->object().name;
        EXPECT_EQ(rival->rigidbody()->mass, bike->rigidbody()->mass) << d->object().name;
    }
}

TEST_F(RaceSceneTest, TheRaceWatchesAllSixOverThreeLapsOfCheckpointsEndingPastTheLapLine) {
    auto* race = world.findObjectOfType<game::SCPSManager>();
    ASSERT_NE(race, nullptr);
    world.runFrame(1.0 / 60);
    ASSERT_EQ(race->Cars.size(), 6u);
    int players = 0;
    for (const game::Car& c : race->Cars) {
        ASSERT_TRUE(c.CarTransform) << c.Name;
        EXPECT_GT(c.distance, race->_WaypointContainer->WaypointRadius) << "nobody starts on a checkpoint";
        EXPECT_TRUE(c.carArrow) << c.Name;
        EXPECT_EQ(static_cast<bool>(c.PositionText), !c.Player) << c.Name;
        if (c.Player) {
            ++players;
            EXPECT_EQ(c.CarTransform.get(), &bike->object()) << "the bike the player rides";
        }
    }
    EXPECT_EQ(players, 1);
    EXPECT_EQ(race->MaxLaps, 3);
    EXPECT_TRUE(race->UsesFinishLapCollider);
    EXPECT_TRUE(race->ShowNextCheckpoint);
    EXPECT_TRUE(race->CountDown);
    EXPECT_FALSE(race->hasStarted) << "held for the countdown";
    // The last checkpoint lies just past the lap line, the first further on.
    const auto& wp = race->_WaypointContainer->wp;
    const Vec3 line = world.find("/Circuit/FinishLine")->position();
    EXPECT_GT(wp.back()->position().x, line.x);
    EXPECT_GT(wp.front()->position().x, wp.back()->position().x);
    EXPECT_LT(distance(wp.back()->position(), line), 2 * race->_WaypointContainer->WaypointRadius);
}

TEST_F(RaceSceneTest, RidersGetAwayFromTheGridAndRideOn) {
    std::vector<Vec3> start;
    for (WaypointDriver* d : riders)
        start.push_back(d->object().position());
    seconds(24); // realistic bikes: a launch within the tyres' grip and bends taken on the brakes
    EXPECT_LT(bike->speed, 1) << "the player's bike waits for its rider";
    for (std::size_t i = 0; i < riders.size(); ++i) {
        const WaypointDriver* d = riders[i];
        EXPECT_GE(d->waypointsPassed, 2) << d->object().name;
        EXPECT_GT(distance(d->object().position(), start[i]), 150) << d->object().name;
        EXPECT_FALSE(d->stuck) << d->object().name;
        EXPECT_EQ(d->resets, 0) << d->object().name;
    }
}

// The computer riders cross the lap line heading for the last checkpoint, so their laps count there.
TEST_F(RaceSceneTest, TheFieldCountsItsLapsAtTheLine) {
    auto* race = world.findObjectOfType<game::SCPSManager>();
    ASSERT_NE(race, nullptr);
    seconds(120);
    int lapped = 0;
    for (const game::Car& c : race->Cars)
        if (!c.Player && c.CurrentLap >= 2) ++lapped;
    EXPECT_GE(lapped, 4) << "two minutes is more than a lap for the field";
    EXPECT_FALSE(race->Finished) << "only the player's laps finish the race";
}

// A rider heading for the last checkpoint counts the lap wherever it crosses the line: in the
// street, on either pavement, or pushed wide onto the grass beyond the city's kerb.
TEST_F(RaceSceneTest, ALapCountsWhereverTheLineIsCrossed) {
    const float across[] = {0, -10, 10, 30};
    for (const char* scene : {"Race", "RaceWestEnd", "RaceEastNight"}) {
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(scene, error)) << error;
        world.runFrame(1.0 / 60);
        auto* race = world.findObjectOfType<game::SCPSManager>();
        ASSERT_NE(race, nullptr);
        const SceneObject& line = *world.find("/Circuit/FinishLine");
        game::Car* rival = nullptr;
        for (game::Car& c : race->Cars)
            if (!c.Player) rival = &c;
        ASSERT_NE(rival, nullptr);
        SceneObject& rider = *rival->CarTransform;
        auto* body = rider.getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        for (float side : across) {
            SCOPED_TRACE(std::string(scene) + ", " + std::to_string(static_cast<int>(side)) + " m across");
            rival->CurrentLap = 1;
            rival->CurrentPosition = race->_WaypointContainer->count() - 1;
            Vec3 at = line.position() + line.right() * side - line.forward() * 8;
            at.y = rider.position().y;
            rider.setPosition(at);
            rider.setRotation(line.rotation());
            // 30 m/s over the line, moved by hand: the countdown still holds the field.
            for (int frame = 0; frame < 40; ++frame) {
                body->isKinematic = true;
                at += line.forward() * 0.5f;
                body->movePosition(at);
                world.runFrame(1.0 / 60);
            }
            EXPECT_EQ(rival->CurrentLap, 2);
            EXPECT_EQ(rival->CurrentPosition, 0);
        }
    }
}

// Three circuits, each its own scene in its own part of the city: a loop of streets inside the
// city's wall, ridden away from its grid by the whole field, with its own saved best lap and ghost
// file (the first keeps the keys saves already hold), and one of them by night.
TEST_F(RaceSceneTest, EveryCircuitIsAStreetLoopWithItsOwnBestLapAndGhost) {
    struct Circuit {
        const char* scene;
        const char* bestLapKey;
        const char* ghostFile;
        bool night;
    };
    const Circuit circuits[] = {{"Race", "RaceBestLap", "race_ghost.bin", false},
                                {"RaceWestEnd", "RaceBestLapWestEnd", "race_ghost_west_end.bin", false},
                                {"RaceEastNight", "RaceBestLapEastNight", "race_ghost_east_night.bin", true}};
    std::set<std::string> routes;
    for (const Circuit& c : circuits) {
        SCOPED_TRACE(c.scene);
        std::string error;
        ASSERT_TRUE(world.loadSceneNow(c.scene, error)) << error;
        const auto* route = world.find("/Circuit")->getComponent<WaypointRoute>();
        ASSERT_NE(route, nullptr);
        std::string shape;
        for (int i = 0; i < route->count(); ++i) {
            const Vec3 p = route->position(i), before = route->position(i - 1);
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.z)), 160.0f)
                << "inside the wall, on the city's streets";
            EXPECT_TRUE(p.x == before.x || p.z == before.z) << "legs run along the streets: " << i;
            shape +=
                std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.z)) + ";";
        }
        routes.insert(shape);
        const Vec3 line = world.find("/Circuit/FinishLine")->position();
        const Vec3 from = route->position(-1), to = route->position(0);
        EXPECT_NEAR(distance(from, line) + distance(line, to), distance(from, to), 0.01f)
            << "the lap line on the leg into the first waypoint";
        EXPECT_EQ(world.findObjectOfType<game::RaceRewards>()->bestLapKey, c.bestLapKey);
        EXPECT_EQ(world.findObjectOfType<game::RaceGhost>()->fileName, c.ghostFile);
        const Color sky = world.findWithTag("MainCamera")->getComponent<Camera>()->clearColor;
        EXPECT_EQ(SceneLighting::night(world) && sky.r + sky.g + sky.b < 0.5f, c.night)
            << "lit for the time of day";
        std::vector<WaypointDriver*> field;
        for (const auto& o : world.find("/Riders")->children())
            field.push_back(o->getComponent<WaypointDriver>());
        seconds(20);
        for (const WaypointDriver* d : field) {
            EXPECT_GE(d->waypointsPassed, 1) << d->object().name;
            EXPECT_FALSE(d->stuck) << d->object().name;
            EXPECT_EQ(d->resets, 0) << d->object().name;
        }
    }
    EXPECT_EQ(routes.size(), 3u) << "three different circuits";
}

} // namespace
