// The cost of one fixed physics step in a city block: twenty bodies resting on the road inside
// some of two hundred trigger zones (checkpoints, pickups), every overlap reported each step.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Enter, stay and exit calls share one count, so a body resting in a zone keeps adding to it after
// its entry.
struct ZoneCounter : engine::Component {
    int calls = 0;
    void onTriggerEnter(engine::Collider&) override { ++calls; }
    void onTriggerStay(engine::Collider&) override { ++calls; }
    void onTriggerExit(engine::Collider&) override { ++calls; }
};

void BM_PhysicsStep20Bodies200Triggers(benchmark::State& state) {
    using namespace engine;
    registerPhysicsTypes();
    World world;
    // The world owns the system; the raw pointer lets the loop time physics steps alone, without a
    // whole frame.
    PhysicsWorld* physics = world.addSystem(std::make_unique<PhysicsWorld>());

    SceneObject* road = world.createObject("Road");
    // Centred half a unit down, the box of height 1 has its top at y = 0.
    road->setPosition({0, -0.5f, 0});
    road->addComponent<BoxCollider>()->size = {200, 1, 200};
    std::vector<ZoneCounter*> counters;
    for (int i = 0; i < 200; ++i) {
        SceneObject* zone = world.createObject("Zone");
        // Twenty columns by ten rows, 4 apart; boxes 3 wide leave gaps of 1. Zone 42 is column 2,
        // row 2: x = -32, z = -12.
        zone->setPosition({float(i % 20) * 4 - 40, 1, float(i / 20) * 4 - 20});
        auto* box = zone->addComponent<BoxCollider>();
        box->size = {3, 2, 3};
        box->isTrigger = true;
        counters.push_back(zone->addComponent<ZoneCounter>());
    }
    for (int i = 0; i < 20; ++i) {
        SceneObject* body = world.createObject("Body");
        // Twice the zone spacing, so each body starts over a zone's centre: body 11 lands in zone
        // 42. Its underside starts 0.1 above the road.
        body->setPosition({float(i % 10) * 8 - 40, 0.6f, float(i / 10) * 8 - 20});
        if (i % 2)
            body->addComponent<SphereCollider>()->radius = 0.5f;
        else
            body->addComponent<BoxCollider>()->size = {0.8f, 1, 1.6f};
        body->addComponent<Rigidbody>()->mass = 50;
    }
    for (int i = 0; i < 100; ++i)
        physics->onPhysicsStep(world, 0.02f); // settle on the road

    // Calls made while settling are subtracted later, leaving those of the timed steps.
    int before = 0;
    for (ZoneCounter* c : counters)
        before += c->calls;
    for (auto _ : state)
        physics->onPhysicsStep(world, 0.02f);
    int after = 0;
    for (ZoneCounter* c : counters)
        after += c->calls;
    state.counters["zone_calls_per_step"] = benchmark::Counter(
        double(after - before) / double(state.iterations()), benchmark::Counter::kDefaults);
}
BENCHMARK(BM_PhysicsStep20Bodies200Triggers)->Unit(benchmark::kMicrosecond);

} // namespace
