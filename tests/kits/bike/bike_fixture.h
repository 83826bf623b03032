// A flat test yard with physics and one bike built the way the scenes build it: a rigid body with a
// capsule, two tyres, the controller, and a "Body" child that leans. Frames are one physics step long.
#pragma once

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace biketest {

using namespace engine;
using kits::bike::BikeController;

/// Degrees between the object's up and the world's up.
inline float tilt(const SceneObject& o) {
    float c = std::clamp(dot(o.up(), Vec3::up()), -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

/// Degrees the object rolls off upright about its own forward axis (pitch not counted).
inline float roll(const SceneObject& o) {
    return std::fabs(std::asin(std::clamp(o.right().y, -1.0f, 1.0f))) * kRad2Deg;
}

/// Compass heading in degrees, 0 along +Z, growing clockwise seen from above (towards +X).
inline float heading(const SceneObject& o) {
    Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

/// Flat ground from x −450 to 450 and z −450 to 2250, laid in 300 m tiles: rays against one
/// huge box lose precision in Bullet and miss now and then.
inline void flatYard(World& w) {
    for (int ix = -1; ix <= 1; ++ix)
        for (int iz = -1; iz <= 7; ++iz) {
            SceneObject* tile = w.createObject("Ground");
            tile->setPosition({ix * 300.0f, -0.5f, iz * 300.0f});
            tile->addComponent<BoxCollider>()->size = {300, 1, 300};
        }
}

/// Two tyres as the scenes fit them, 1.4 m apart: hubs 0.33 above the road at rest, 0.25 of travel.
inline void fitTyres(World& w, SceneObject& bike) {
    for (float z : {0.7f, -0.7f}) {
        SceneObject* t = w.createObject(z > 0 ? "FrontTyre" : "RearTyre", &bike);
        t->setLocalPosition({0, 0, z});
        auto* tyre = t->addComponent<WheelCollider>();
        tyre->center = {0, 0.5f, 0};
        tyre->radius = 0.33f;
        tyre->suspensionDistance = 0.25f;
    }
}

class BikeTest : public ::testing::Test {
protected:
    void SetUp() override {
        kits::registerBikeTypes();
        physics = world.addSystem(std::make_unique<PhysicsWorld>());
        flatYard(world);
        bike = makeBike({0, 0, 0});
    }

    BikeController* makeBike(Vec3 at) {
        SceneObject* o = world.createObject("Bike");
        o->tag = "Player";
        o->setPosition(at);
        body = o->addComponent<Rigidbody>();
        body->mass = 220;
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.8f;
        capsule->direction = 2;
        capsule->center = {0, 0.7f, 0};
        world.createObject("Body", o);
        fitTyres(world, *o);
        return o->addComponent<BikeController>();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }
    void seconds(float s) { frames(static_cast<int>(std::lround(s / 0.02f))); }

    /// Full throttle until the bike is at `kmh` (or gives up after 20 s).
    void rideUpTo(float kmh) {
        bike->acceleration = 1;
        for (int i = 0; i < 1000 && bike->speed < kmh; ++i)
            frames(1);
        bike->acceleration = 0;
    }

    SceneObject& bikeObject() const { return bike->object(); }

    World world;
    PhysicsWorld* physics = nullptr;
    Rigidbody* body = nullptr;
    BikeController* bike = nullptr;
};

} // namespace biketest
