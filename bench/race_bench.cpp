// The race manager's frame: the checkpoint and position steps, the standings list, the lap clock and
// the minimap markers, for the real field of six and a generated field of a hundred spread round a
// sixteen-waypoint loop, each rider moving on a little every frame, with labels and markers. And
// the riding itself: fields of 6 and 100 computer riders on their tyres round a flat loop, a whole
// frame of their logic and physics, without and with every rider's engine note (four looping
// recordings each, mixed headless, the camera riding in the middle of the field).
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/components.h"
#include "engine/scene/json_source.h"
#include "engine/store/preference_store.h"
#include "engine/ui/graphics.h"
#include "game/race/register_race_types.h"
#include "game/race/scps_manager.h"
#include "game/vehicle/car_audio2.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"
#include "kits/vehicle/vehicle_types.h"
#include "kits/vehicle/waypoint_driver.h"
#include "kits/vehicle/waypoint_route.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A world holding one race manager wired by hand, with its route, labels, panel and cars, so that
// its update can be timed without loading a scene. The constructor does all the building and runs
// one frame; after that move() places the riders and the caller runs race->update(). The race and
// riders pointers refer to objects living in world and are valid only as long as this struct.
struct Field {
    engine::World world;
    game::SCPSManager* race = nullptr;
    std::vector<engine::SceneObject*> riders;
    // Owns the detached objects the manager refers to by raw pointer, so they must stay here while
    // race is in use. Being declared after world, they are destroyed before it.
    std::vector<std::unique_ptr<engine::SceneObject>> templates;

    explicit Field(int count) {
        game::registerRaceTypes();
        engine::SceneObject* camera = world.createObject("Main Camera");
        camera->tag = "MainCamera";
        camera->addComponent<engine::Camera>();
        auto* route = world.createObject("Route")->addComponent<game::SCPSContainer>();
        constexpr int kWaypoints = 16;
        for (int i = 0; i < kWaypoints; ++i) {
            // Sixteen points 22.5 degrees apart on a circle of 200 m radius, starting on +z and
            // turning towards +x: i = 0 gives (0, 0, 200) and i = 4 gives (200, 0, 0). move() uses
            // the same sine and cosine form, so the riders pass exactly through these points in
            // list order.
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
        // The list holds pointers to the manager's own reference fields, so each assignment
        // through label fills a different field with a new text object.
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
        // The indexes follow the order of the pushes above: 0 is the place label, 1 the marker, 2
        // the arrow. A template inserted between them would shift these.
        race->EnemyPositionText = templates[0].get();
        race->map.CarArrow = templates[1].get();
        race->ArrowGb = templates[2].get();
        race->WorldCanvas = world.createObject("Labels")->addComponent<engine::Canvas>();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = world.createObject("Rider" + std::to_string(i));
            riders.push_back(o);
            game::Car c;
            c.Name = "Rider " + std::to_string(i);
            // Only the last rider is the player: Rider 5 in a field of six, Rider 99 in a field of
            // a hundred.
            c.Player = i == count - 1;
            c.CarTransform = o;
            c.distance = 1000;
            race->Cars.push_back(c);
        }
        // One frame runs after everything is wired, so first-frame work falls in the setup and not
        // in the timed loop.
        world.runFrame(1.0 / 60);
    }

    // Riders spread round the loop at their own speeds, so places change as they pass.
    void move(int frame) {
        for (std::size_t i = 0; i < riders.size(); ++i) {
            // The angle is worked out afresh from the frame number, so no rounding error builds
            // up. Riders start 0.06 rad, or 12 m, apart; a hundred span 5.94 rad, just under one
            // lap of 6.28. Rider 0 covers 0.1 m a frame and rider 99 covers 0.199 m, so rider 99
            // comes round to rider 0 after about 690 frames.
            const float a = 0.0005f * static_cast<float>(frame) * (1 + 0.01f * static_cast<float>(i)) +
                            0.06f * static_cast<float>(i);
            riders[i]->setPosition({200 * std::sin(a), 0, 200 * std::cos(a)});
            // The heading is the circle's tangent: at a = 0 the rider stands at (0, 0, 200), is
            // moving towards +x and gets a yaw of 90 degrees.
            riders[i]->setEulerAngles({0, a * engine::kRad2Deg + 90, 0});
        }
    }
};

// Times the manager's update called directly, not a whole world frame, so the other components'
// updates stay out of the figure. Moving the riders is inside the loop and does count.
void BM_RaceStandingsFrame(benchmark::State& state) {
    engine::PreferenceStore store;
    // The store is made current before the field is built and cleared before it goes out of scope,
    // so the global pointer never outlives it.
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

namespace {

/// The race's four engine recordings, from the shipped content.
std::shared_ptr<engine::AudioClip> engineClip(const std::string& name) {
    auto doc = engine::readJsonDocument(std::string(MOTOCITY_CONTENT_DIR) + "/assets/engine_sounds.json",
                                        "engine_sounds.json");
    // Entries without a name are passed over and the first match is loaded. Each call reads the
    // JSON file again, so callers should keep the clip they get.
    for (const engine::JsonValue& def : *doc->root().find("assets"))
        if (const engine::JsonValue* n = def.find("name"); n && n->string() == name)
            return engine::AudioClip::load(engine::JsonSource(*doc, def, nullptr));
    throw std::runtime_error("no clip " + name + " in engine_sounds.json");
}

/// Riders on a 400 m square loop of flat road, two abreast, 8 m apart, each a bike on two tyres;
/// with engine sound, each with the race's engine note and the camera on the middle rider.
struct RidingField {
    engine::World world;

    RidingField(int count, bool engineSound) {
        kits::registerBikeTypes();
        kits::registerVehicleTypes();
        world.addSystem(std::make_unique<engine::PhysicsWorld>());
        // Each recording is loaded once and handed to all the riders, so a hundred riders still
        // cost four loads. Without engine sound the pointers stay null and are not used.
        std::shared_ptr<engine::AudioClip> clips[4];
        if (engineSound) {
            engine::registerAudioTypes();
            engine::AudioOptions options;
            options.headless = true;
            world.addSystem(std::make_unique<engine::AudioSystem>(options));
            const char* names[] = {"EngineLowAccel", "EngineLowDecel", "EngineHighAccel", "EngineHighDecel"};
            for (int i = 0; i < 4; ++i)
                clips[i] = engineClip(names[i]);
        }
        for (int ix = -1; ix <= 1; ++ix)
            for (int iz = -1; iz <= 1; ++iz) {
                engine::SceneObject* tile = world.createObject("Ground");
                // Nine tiles of 300 m cover -450 to 450 on both axes, well beyond the loop's
                // corners at 200. They are 1 m thick and centred at -0.5, which puts the road
                // surface at y = 0.
                tile->setPosition({ix * 300.0f, -0.5f, iz * 300.0f});
                tile->addComponent<engine::BoxCollider>()->size = {300, 1, 300};
            }
        auto* route = world.createObject("Loop")->addComponent<kits::vehicle::WaypointRoute>();
        for (engine::Vec3 p : {engine::Vec3{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200}, {200, 0, -200}}) {
            engine::SceneObject* w = world.createObject("Waypoint", &route->object());
            w->setPosition(p);
            route->waypoints.push_back(w);
        }
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = world.createObject("Rider" + std::to_string(i));
            // Integer division pairs the riders into rows, even numbers at x = -202 and odd ones
            // at x = -198. Rider 5 is in row 2, at z = -190 + 16 = -174.
            o->setPosition(
                {-200.0f + (i % 2 == 0 ? -2.0f : 2.0f), 0, -190.0f + 8.0f * static_cast<float>(i / 2)});
            o->addComponent<engine::Rigidbody>()->mass = 200;
            auto* capsule = o->addComponent<engine::CapsuleCollider>();
            capsule->radius = 0.3f;
            capsule->height = 1.8f;
            capsule->direction = 2;
            capsule->center = {0, 0.7f, 0};
            for (float z : {0.7f, -0.7f}) {
                engine::SceneObject* t = world.createObject("Tyre", o);
                t->setLocalPosition({0, 0, z});
                auto* tyre = t->addComponent<engine::WheelCollider>();
                tyre->center = {0, 0.5f, 0};
                tyre->radius = 0.33f;
                tyre->suspensionDistance = 0.25f;
            }
            auto* bike = o->addComponent<kits::bike::BikeController>();
            bike->power = 20;
            bike->topSpeed = 110;
            auto* driver = o->addComponent<kits::vehicle::WaypointDriver>();
            driver->route = route;
            // The grid stands on the side leading from waypoint 0 to waypoint 1, so the first
            // target is the corner at (-200, 0, 200); waypoint 0 lies behind every rider.
            driver->currentWaypoint = 1;
            // Everything below this belongs to the field with sound only, including the camera and
            // the listener. Parts both fields need must go above it.
            if (!engineSound) continue;
            auto* note = o->addComponent<game::CarAudio2>();
            note->lowAccelClip = clips[0];
            note->lowDecelClip = clips[1];
            note->highAccelClip = clips[2];
            note->highDecelClip = clips[3];
            note->lowPitchMax = 5;
            note->maxRolloffDistance = 120;
            note->dopplerLevel = 0.6f;
            // True for a single rider, number 3 of six or 50 of a hundred, so the world gets one
            // camera and one listener. As a child of that rider the camera travels with it.
            if (i == count / 2) {
                engine::SceneObject* camera = world.createObject("Main Camera", o);
                camera->tag = "MainCamera";
                camera->setLocalPosition({0, 2, -5});
                camera->addComponent<engine::Camera>();
                camera->addComponent<engine::AudioListener>();
            }
        }
        // Five simulated seconds, spent before any timing starts.
        for (int i = 0; i < 300; ++i) // off the grid and spread out
            world.runFrame(1.0 / 60);
    }
};

// Each iteration carries the same ride on by one frame, so the riders' positions differ from one
// iteration to the next. The library may call this function several times while it settles on an
// iteration count, and each call builds and warms up a new field.
void BM_RidersOnTheirTyresFrame(benchmark::State& state) {
    RidingField field(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        field.world.runFrame(1.0 / 60);
}
BENCHMARK(BM_RidersOnTheirTyresFrame)->Arg(6)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same ride with the sound parts added. Its difference from the silent run at the same rider
// count is the price of the audio system, the engine notes and the one camera with its listener.
void BM_RidersWithEngineSoundFrame(benchmark::State& state) {
    RidingField field(static_cast<int>(state.range(0)), true);
    for (auto _ : state)
        field.world.runFrame(1.0 / 60);
}
BENCHMARK(BM_RidersWithEngineSoundFrame)->Arg(6)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
