// The race manager's frame: the checkpoint and position steps, the standings list, the lap clock and
// the minimap markers, for the real field of six and a generated field of a hundred spread round a
// sixteen-waypoint loop, each rider moving on a little every frame, with labels and markers.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/store/preference_store.h"
#include "engine/ui/graphics.h"
#include "game/race/register_race_types.h"
#include "game/race/scps_manager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Field {
    engine::World world;
    game::SCPSManager* race = nullptr;
    std::vector<engine::SceneObject*> riders;
    std::vector<std::unique_ptr<engine::SceneObject>> templates;

    explicit Field(int count) {
        game::registerRaceTypes();
        engine::SceneObject* camera = world.createObject("Main Camera");
        camera->tag = "MainCamera";
        camera->addComponent<engine::Camera>();
        auto* route = world.createObject("Route")->addComponent<game::SCPSContainer>();
        constexpr int kWaypoints = 16;
        for (int i = 0; i < kWaypoints; ++i) {
            const float a = 2 * engine::kPi * static_cast<float>(i) / kWaypoints;
            engine::SceneObject* w = world.createObject("Waypoint", &route->object());
            w->setPosition({200 * std::sin(a), 0, 200 * std::cos(a)});
            w->addComponent<engine::MeshRenderer>()->setEnabled(false);
            route->wp.push_back(w);
        }
        race = world.createObject("Race")->addComponent<game::SCPSManager>();
        race->_WaypointContainer = route;
        race->CountDown = false;
        race->ShowNextCheckpoint = true;
        race->UsesFinishLapCollider = true; // laps by the line: a field that laps on by itself never finishes
        for (engine::Ref<engine::Text>* label :
             {&race->PlayerPosition, &race->NumberOfPlayers, &race->PlayerPositionList, &race->LapTracker,
              &race->CurrentLapTime, &race->LastLapTime, &race->DistanceText})
            *label = world.createObject("Label")->addComponent<engine::Text>();
        race->finishedPanel.Finished_Panel = world.createObject("Finished");
        templates.push_back(world.createDetached("PlaceLabel"));
        templates.back()->addComponent<engine::Text>();
        templates.push_back(world.createDetached("Marker"));
        templates.back()->addComponent<engine::Image>();
        templates.push_back(world.createDetached("Arrow"));
        race->EnemyPositionText = templates[0].get();
        race->map.CarArrow = templates[1].get();
        race->ArrowGb = templates[2].get();
        race->WorldCanvas = world.createObject("Labels")->addComponent<engine::Canvas>();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = world.createObject("Rider" + std::to_string(i));
            riders.push_back(o);
            game::Car c;
            c.Name = "Rider " + std::to_string(i);
            c.Player = i == count - 1;
            c.CarTransform = o;
            c.distance = 1000;
            race->Cars.push_back(c);
        }
        world.runFrame(1.0 / 60);
    }

    // Riders spread round the loop at their own speeds, so places change as they pass.
    void move(int frame) {
        for (std::size_t i = 0; i < riders.size(); ++i) {
            const float a = 0.0005f * static_cast<float>(frame) * (1 + 0.01f * static_cast<float>(i)) +
                            0.06f * static_cast<float>(i);
            riders[i]->setPosition({200 * std::sin(a), 0, 200 * std::cos(a)});
            riders[i]->setEulerAngles({0, a * engine::kRad2Deg + 90, 0});
        }
    }
};

void BM_RaceStandingsFrame(benchmark::State& state) {
    engine::PreferenceStore store;
    engine::PreferenceStore::setCurrent(&store);
    Field field(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        field.move(++frame);
        field.race->update();
    }
    benchmark::DoNotOptimize(field.race->A.data());
    engine::PreferenceStore::setCurrent(nullptr);
}
BENCHMARK(BM_RaceStandingsFrame)->Arg(6)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
