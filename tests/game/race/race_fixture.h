// A race built in code: a camera, a straight route of waypoints 100 m apart along +Z (each with a
// marker), racers standing where a test puts them and every label the race manager fills.
#pragma once

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/ui/graphics.h"
#include "game/race/race_ghost.h"
#include "game/race/race_rewards.h"
#include "game/race/register_race_types.h"
#include "game/race/scps_manager.h"
#include "tests/game/game_test_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace racetest {

class RaceFixture : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerRaceTypes();
        camera = object("Main Camera");
        camera->tag = "MainCamera";
        camera->addComponent<engine::Camera>();
        route = object("Route")->addComponent<game::SCPSContainer>();
        route->WaypointRadius = 15;
        race = object("Race")->addComponent<game::SCPSManager>();
        race->_WaypointContainer = route;
        race->CountDown = false;
        race->MaxLaps = 3;
        race->PlayerPosition = label("PlayerPosition");
        race->NumberOfPlayers = label("NumberOfPlayers");
        race->PlayerPositionList = label("Standings");
        race->LapTracker = label("Lap");
        race->CurrentLapTime = label("CurrentLapTime");
        race->LastLapTime = label("LastLapTime");
        race->DistanceText = label("Distance");
        race->finishedPanel.Finished_Panel = object("FinishedPanel");
        race->finishedPanel.FinishedText = label("FinishedText");
        // Templates stay out of the live scene: detached, as a scene file's "templates" are.
        placeTemplate = detached("PlaceLabel", true);
        arrowTemplate = detached("Arrow", false);
        markerTemplate = detached("Marker", false);
        markerTemplate->addComponent<engine::Image>();
        race->EnemyPositionText = placeTemplate.get();
        race->ArrowGb = arrowTemplate.get();
        race->map.CarArrow = markerTemplate.get();
        race->WorldCanvas = object("Labels")->addComponent<engine::Canvas>();
    }

    engine::Text* label(const std::string& name) { return object(name)->addComponent<engine::Text>(); }

    /// `n` waypoints at z = 100, 200, ... each with a hidden marker.
    void waypoints(int n) {
        for (int i = 0; i < n; ++i) {
            engine::SceneObject* w = object("Waypoint" + std::to_string(i), true, &route->object());
            w->setPosition({0, 0, 100.0f * static_cast<float>(i + 1)});
            w->addComponent<engine::MeshRenderer>()->setEnabled(false);
            route->wp.push_back(w);
        }
    }

    /// A racer standing at z with a body; its record starts far from any waypoint.
    engine::SceneObject* racer(const std::string& name, float z, bool player = false) {
        engine::SceneObject* o = object(name);
        o->setPosition({0, 0, z});
        auto* body = o->addComponent<engine::Rigidbody>();
        body->useGravity = false;
        body->isKinematic = true; // tests move racers by hand
        game::Car c;
        c.Name = name;
        c.Player = player;
        c.CarTransform = o;
        c.distance = 1000;
        race->Cars.push_back(c);
        return o;
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.runFrame(1.0 / 60);
    }

    /// The racers' names from first place down.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (auto it = race->Cars.rbegin(); it != race->Cars.rend(); ++it)
            out.push_back(it->Name);
        return out;
    }

    game::Car& car(std::string_view name) {
        for (game::Car& c : race->Cars)
            if (c.Name == name) return c;
        throw std::runtime_error("no racer " + std::string(name));
    }

    static int lines(std::string_view part) {
        int n = 0;
        for (const std::string& l : engine::log::lines())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    engine::SceneObject* camera = nullptr;
    game::SCPSContainer* route = nullptr;
    game::SCPSManager* race = nullptr;
    std::unique_ptr<engine::SceneObject> placeTemplate, arrowTemplate, markerTemplate;

private:
    std::unique_ptr<engine::SceneObject> detached(const std::string& name, bool withText) {
        auto o = world.createDetached(name);
        if (withText) o->addComponent<engine::Text>();
        return o;
    }
};

} // namespace racetest
