// The physics world on Bullet: keeps each Rigidbody and Collider paired with its Bullet objects
// and runs one fixed step; the step's jobs live in the files physics_world_impl.h lists.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"

namespace engine {

using namespace physics_detail;

PhysicsWorld::Impl::Impl() {
    world.setGravity(gravity);
    // Static geometry and trigger zones sleep; only what moves needs fresh bounds each step.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches its objects when it goes, so take them all out first.
    for (auto& c : colliders) {
        detach(*c);
        c->collider->m_entry = nullptr;
        c->collider->m_world = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->rb->m_entry = nullptr;
        b->rb->m_world = nullptr;
    }
}

void PhysicsWorld::Impl::adoptExisting(World& w, PhysicsWorld& self) {
    scanned = true;
    w.forEachObject(
        [&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (const auto& c : o.components()) {
                if (!c->isActiveAndEnabled() || c->destroyRequested()) continue;
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->m_entry) self.addBody(*rb);
                if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->m_entry)
                    self.addCollider(*col);
            }
        },
        false);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 gravity) {
    m_gravity = gravity;
    m_impl->gravity = physics_detail::toBt(gravity);
    m_impl->world.setGravity(m_impl->gravity);
    // Bodies opt out of Bullet's world gravity, so each must be given the new value. The update is
    // forced because their on/off state has not changed. A body not created yet picks the value up
    // when it is built.
    for (auto& b : m_impl->bodies)
        if (b->body) m_impl->applyCheapSettings(*b, true);
}

// The order matters. Hierarchy and shapes are settled before anything is moved, and wheels act
// before the solver runs. Poses are written back before events go out, so handlers see the new
// positions. Delivery comes last because handlers may remove entries that the candidate lists
// still point at.
void PhysicsWorld::onPhysicsStep(World& world, float step) {
    Impl& im = *m_impl;
    if (!im.scanned) im.adoptExisting(world, *this);
    im.noticeHierarchyChanges();
    im.resolveTopology();
    im.prepareBodies(step);
    im.pushColliders();
    im.runWheels(*this, step);
    // Zero substeps makes Bullet take a single step of exactly this length, with no stored
    // remainder and no interpolation between steps.
    im.world.stepSimulation(step, 0, step);
    im.aabbsStale = true;
    im.writeBack();
    im.collectContacts();
    im.buildEvents();
    im.deliver();
}

// Counts what has signed in, including bodies that have not been built yet.
std::size_t PhysicsWorld::bodyCount() const {
    return m_impl->bodies.size();
}
std::size_t PhysicsWorld::colliderCount() const {
    return m_impl->colliders.size();
}

// Only records the collider. Whether it becomes static, trigger, child or wheel waits for the next
// resolve, so it does not matter whether a collider or its body is enabled first. A second call
// does nothing.
void PhysicsWorld::addCollider(Collider& collider) {
    if (collider.m_entry) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &collider;
    e->id = m_impl->nextId++;
    collider.m_entry = e.get();
    collider.m_world = this;
    m_impl->colliders.push_back(std::move(e));
    m_impl->topologyDirty = true;
}

void PhysicsWorld::removeCollider(Collider& collider) {
    ColliderEntry* e = collider.m_entry;
    if (!e) return;
    Impl& im = *m_impl;
    // Bullet and the body must let go of the entry before it is freed at the end.
    im.detach(*e);
    // No exit calls for a collider that is switched off or destroyed: its pairs just end.
    im.purgeTriggerPairs(e->id);
    collider.m_entry = nullptr;
    collider.m_world = nullptr;
    std::erase_if(im.colliders, [e](const auto& p) { return p.get() == e; });
    im.topologyDirty = true;
}

void PhysicsWorld::addBody(Rigidbody& body) {
    if (body.m_entry) return;
    auto e = std::make_unique<BodyEntry>();
    e->rb = &body;
    e->id = m_impl->nextId++;
    body.m_entry = e.get();
    body.m_world = this;
    m_impl->bodies.push_back(std::move(e));
    // The resolve also moves colliders that were static until now under the new body.
    m_impl->topologyDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
    BodyEntry* e = body.m_entry;
    if (!e) return;
    Impl& im = *m_impl;
    // Keep what the body was doing, in case it is enabled again.
    if (e->body) {
        // rebuildBody reads these fields on the first build of a new entry, so the motion carries
        // over.
        body.m_velocity = fromBt(e->body->getLinearVelocity());
        body.m_angularVelocity = fromBt(e->body->getAngularVelocity());
    }
    if (e->inWorld) im.world.removeRigidBody(e->body.get());
    e->inWorld = false;
    // Its colliders fall back to static geometry (or their next body) at the next resolve.
    for (auto& c : im.colliders)
        if (c->body == e) im.detach(*c);
    // Has to happen here, as detaching a child purges nothing and contact pairs carry the body's
    // id.
    im.purgeContactPairs(e->id);
    body.m_entry = nullptr;
    body.m_world = nullptr;
    // Frees the Bullet body and its shapes, so it comes after the body has left the world and its
    // colliders have let go of the entry.
    std::erase_if(im.bodies, [e](const auto& p) { return p.get() == e; });
    im.topologyDirty = true;
}

} // namespace engine
