// A world with physics and helpers to drop boxes, balls and zones into it, plus a probe component
// that writes down every trigger and collision call it receives.
#pragma once

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace physicstest {

using namespace engine;

/// Records "enter:Tag", "stay:Tag", "exit:Tag" and "hit:Tag" for the other side of each call.
class Probe : public Component {
public:
    std::vector<std::string> calls;
    std::vector<Collision> hits;
    std::function<void(Probe&, Collider&)> onEnter;
    /// Also written to, for probes on objects that will be destroyed.
    std::vector<std::string>* journal = nullptr;

    void onTriggerEnter(Collider& other) override {
        note("enter:" + other.object().tag);
        if (onEnter) onEnter(*this, other);
    }
    void onTriggerStay(Collider& other) override { note("stay:" + other.object().tag); }
    void onTriggerExit(Collider& other) override { note("exit:" + other.object().tag); }
    void onCollisionEnter(const Collision& c) override {
        note("hit:" + c.other->tag);
        hits.push_back(c);
    }
    void note(const std::string& call) {
        calls.push_back(call);
        if (journal) journal->push_back(call);
    }

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

/// Counts physics steps that reached components.
class StepCounter : public Component {
public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPhysicsTypes();
        physics = world.addSystem(std::make_unique<PhysicsWorld>());
    }

    /// One frame of exactly one physics step.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }

    SceneObject* staticBox(Vec3 position, Vec3 size, std::string tag = "Untagged") {
        SceneObject* o = world.createObject("Ground");
        o->tag = std::move(tag);
        o->setPosition(position);
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }

    SceneObject* zone(Vec3 position, Vec3 size, std::string tag = "Zone") {
        SceneObject* o = world.createObject("Zone");
        o->tag = std::move(tag);
        o->setPosition(position);
        auto* box = o->addComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return o;
    }

    SceneObject* ball(Vec3 position, float radius = 0.5f, std::string tag = "Untagged") {
        SceneObject* o = world.createObject("Ball");
        o->tag = std::move(tag);
        o->setPosition(position);
        o->addComponent<SphereCollider>()->radius = radius;
        o->addComponent<Rigidbody>();
        return o;
    }

    SceneObject* crate(Vec3 position, Vec3 size = {1, 1, 1}) {
        SceneObject* o = world.createObject("Crate");
        o->setPosition(position);
        o->addComponent<BoxCollider>()->size = size;
        o->addComponent<Rigidbody>();
        return o;
    }

    World world;
    PhysicsWorld* physics = nullptr;
};

} // namespace physicstest
