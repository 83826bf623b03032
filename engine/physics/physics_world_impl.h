// Private to engine/physics: the state behind PhysicsWorld and the steps it runs, one job to a
// file — collider_sync.cpp (static geometry, triggers and what belongs to which body),
// body_sync.cpp (rigid bodies to and from Bullet), physics_wheels.cpp, contacts.cpp (trigger and
// collision calls) and physics_queries.cpp (ray casts). Every list is walked in sign-in order and
// every pair sorted by id, so equal runs match exactly.
#pragma once

#include "engine/physics/bullet_bridge.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

namespace physics_detail {

struct PairKey {
    std::uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

inline PairKey orderedKey(std::uint64_t x, std::uint64_t y) {
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

} // namespace physics_detail

struct PhysicsWorld::Impl {
    using BodyEntry = physics_detail::BodyEntry;
    using ColliderEntry = physics_detail::ColliderEntry;
    using PairKey = physics_detail::PairKey;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodyEntry>> bodies;        // sign-in order
    std::vector<std::unique_ptr<ColliderEntry>> colliders; // sign-in order
    std::uint64_t nextId = 1;
    bool topologyDirty = false;
    bool aabbsStale = true;
    bool scanned = false;
    btVector3 gravity{0, -9.81f, 0};

    struct TriggerPair {
        PairKey key;
        ColliderEntry* a = nullptr; // the lower id
        ColliderEntry* b = nullptr;
        bool operator<(const TriggerPair& o) const { return key < o.key; }
    };
    std::vector<TriggerPair> triggerPairs; // overlapping after the last step, sorted
    std::vector<PairKey> contactPairs;     // touching object pairs after the last step, sorted

    struct Candidate {
        PairKey key;
        float distance;
        ColliderEntry* a;
        ColliderEntry* b;
        btVector3 point;
        BodyEntry* bodyA;
        BodyEntry* bodyB;
    };
    std::vector<Candidate> triggerCandidates;
    std::vector<Candidate> contactCandidates;
    struct PairTest {
        btCollisionObject* ghost;
        ColliderEntry* trigger;
        BodyEntry* body;
    };
    std::vector<PairTest> pairTests;

    enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
        Ref<SceneObject> aBody, bBody; // the body objects, when they differ from the colliders'
        float speed = 0;
    };
    std::vector<Event> events;

    Impl();
    ~Impl();

    // ---- lookups ----

    static ColliderEntry* colliderOf(const btCollisionObject* o, int childIndex) {
        switch (o->getUserIndex()) {
        case physics_detail::kProxyCollider:
            return static_cast<ColliderEntry*>(o->getUserPointer());
        case physics_detail::kProxyBody: {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (b->built.empty()) return nullptr;
            std::size_t i = childIndex >= 0 && static_cast<std::size_t>(childIndex) < b->built.size()
                                ? static_cast<std::size_t>(childIndex)
                                : 0;
            return b->built[i];
        }
        default:
            return nullptr;
        }
    }
    static BodyEntry* bodyOf(const btCollisionObject* o) {
        return o->getUserIndex() == physics_detail::kProxyBody ? static_cast<BodyEntry*>(o->getUserPointer())
                                                               : nullptr;
    }
    static std::uint64_t proxyId(const btCollisionObject* o) {
        if (o->getUserIndex() == physics_detail::kProxyBody)
            return static_cast<BodyEntry*>(o->getUserPointer())->id;
        return static_cast<ColliderEntry*>(o->getUserPointer())->id;
    }

    BodyEntry* entryOf(const Rigidbody* rb) const { return rb ? rb->m_entry : nullptr; }

    static const SceneObject* rootOf(const SceneObject& o) {
        const SceneObject* r = &o;
        while (r->parent())
            r = r->parent();
        return r;
    }

    // ---- colliders: static geometry, triggers and what belongs to which body ----

    void purgeTriggerPairs(std::uint64_t colliderId);
    void purgeContactPairs(std::uint64_t proxy);
    /// Takes a collider out of Bullet and off its body, leaving it unattached.
    void detach(ColliderEntry& e);
    /// Adds a static or trigger collider's own object to Bullet, in the groups its kind tests
    /// against. A zone riding on a body must test against static geometry, so it stays awake.
    void enterWorld(ColliderEntry& e);
    void placeOwnObject(ColliderEntry& e);
    void addOwnObject(ColliderEntry& e);
    /// Puts a collider where its hierarchy says it belongs now.
    void attach(ColliderEntry& e);
    void resolveTopology();
    void noticeHierarchyChanges();
    void pushColliders();

    // ---- bodies ----

    void createBody(BodyEntry& b);
    /// Builds the compound, mass and inertia from the colliders and settings, and (re)enters the
    /// body into the world at its object's pose. Velocities survive; a body that was kinematic
    /// starts still, as it had no velocity of its own.
    void rebuildBody(BodyEntry& b);
    /// Gravity and axis locks: no rebuild needed.
    void applyCheapSettings(BodyEntry& b, bool force);
    bool needsRebuild(const BodyEntry& b) const;
    /// Before the step: settings, teleports, scripted moves, then drag on the velocities.
    void prepareBodies(float step);
    void writeBack();

    // ---- wheels ----

    void runWheels(PhysicsWorld& self, float step);

    // ---- contacts ----

    void collectContacts();
    void addTrigger(ColliderEntry* x, ColliderEntry* y, float dist);
    /// Sorts candidates by pair and keeps each pair's nearest point.
    static void mergeCandidates(std::vector<Candidate>& list);
    static Ref<SceneObject> bodyObjectIfOther(const ColliderEntry* e);
    void buildEvents();
    /// Calls one side of an event on every live component of the collider's object and of its
    /// body's object. The component list is copied first: handlers may add or remove components.
    static void deliverSide(const Event& e, Collider& self, Collider& other, SceneObject* bodyObject);
    void deliver();

    // ---- start-up ----

    void adoptExisting(World& w, PhysicsWorld& self);
};

} // namespace engine
