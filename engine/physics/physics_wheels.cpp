// The wheels of every body, run before the step: probe the ground, push the suspension, drive and
// share out the tyres' grip.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"

#include <vector>

namespace engine {

using namespace physics_detail;

namespace {

// Rounds of tyre grip per step over all the wheels of a body.
constexpr int kGripRounds = 4;

} // namespace

void PhysicsWorld::Impl::runWheels(PhysicsWorld& self, float step) {
    bool any = false;
    for (auto& b : bodies)
        any = any || (!b->wheels.empty() && b->inWorld);
    if (!any) return;
    if (aabbsStale) {
        world.updateAabbs();
        aabbsStale = false;
    }
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (b.wheels.empty() || !b.inWorld) continue;
        std::vector<WheelCollider*> wheels;
        for (ColliderEntry* w : b.wheels)
            if (auto* wheel = dynamic_cast<WheelCollider*>(w->collider)) wheels.push_back(wheel);
        const int count = static_cast<int>(wheels.size());
        for (WheelCollider* w : wheels)
            w->probe(self, *b.rb, count, step);
        for (WheelCollider* w : wheels)
            w->push(*b.rb, step);
        for (WheelCollider* w : wheels)
            w->drive(*b.rb, step);
        for (int round = 0; round < kGripRounds; ++round)
            for (WheelCollider* w : wheels)
                w->grip(*b.rb);
        for (WheelCollider* w : wheels)
            w->finish(step);
    }
}

} // namespace engine
