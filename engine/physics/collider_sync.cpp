// Static geometry and trigger zones in Bullet, and which body each solid collider and wheel
// belongs to as the hierarchy changes.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/object.h"
#include "engine/physics/bullet_shapes.h"

#include <algorithm>
#include <cstring>

namespace engine {

using namespace physics_detail;

// Sorts each collider entry into a mode: its own Bullet object for static geometry and triggers, a
// place in a body's compound, a place in its wheel list, or nothing. The physics step first calls
// noticeHierarchyChanges, which raises topologyDirty. Then resolveTopology re-attaches the
// colliders and rebuilds dirty bodies, and pushColliders carries later moves and edits into
// Bullet. Changes of mode or body go through detach, which undoes what attach set up.
void PhysicsWorld::Impl::purgeTriggerPairs(std::uint64_t colliderId) {
    std::erase_if(triggerPairs,
                  [&](const TriggerPair& p) { return p.key.a == colliderId || p.key.b == colliderId; });
}

// The proxy is a static collider's id or a body's id; both come from one counter, so they cannot
// clash. Objects still touching afterwards count as a new contact and report an enter again.
void PhysicsWorld::Impl::purgeContactPairs(std::uint64_t proxy) {
    std::erase_if(contactPairs, [&](const PairKey& p) { return p.a == proxy || p.b == proxy; });
}

/// Takes a collider out of Bullet and off its body, leaving it unattached.
void PhysicsWorld::Impl::detach(ColliderEntry& e) {
    switch (e.mode) {
    case ColliderEntry::Mode::Static:
    case ColliderEntry::Mode::Trigger:
        if (e.object) world.removeCollisionObject(e.object.get());
        // Trigger pairs are left alone here, so a zone that is only re-attached continues with a
        // stay; removeCollider purges them.
        if (e.mode == ColliderEntry::Mode::Static) purgeContactPairs(e.id);
        e.object.reset();
        e.shape.reset();
        break;
    case ColliderEntry::Mode::Child:
        if (e.body) {
            std::erase(e.body->members, &e);
            // Slots in built match the compound's child indices, so this one is nulled; erasing it
            // would shift the later children.
            for (auto& slot : e.body->built)
                if (slot == &e) slot = nullptr;
            e.body->dirty = true;
        }
        break;
    case ColliderEntry::Mode::Wheel:
        if (e.body) std::erase(e.body->wheels, &e);
        break;
    case ColliderEntry::Mode::None:
        break;
    }
    e.mode = ColliderEntry::Mode::None;
    e.body = nullptr;
}

/// Adds a static or trigger collider's own object to Bullet, in the groups its kind tests
/// against. A zone riding on a body must test against static geometry, so it stays awake.
void PhysicsWorld::Impl::enterWorld(ColliderEntry& e) {
    const bool trigger = e.mode == ColliderEntry::Mode::Trigger;
    // Fixed zones and static geometry both test only against bodies and zones on bodies, never
    // against each other.
    const int group = !trigger ? kStaticGroup : e.body ? kBodyTriggerGroup : kStaticTriggerGroup;
    const int mask = trigger && e.body ? kAllGroups : (kBodyGroup | kBodyTriggerGroup);
    world.addCollisionObject(e.object.get(), group, mask);
    e.object->forceActivationState(trigger && e.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::placeOwnObject(ColliderEntry& e) {
    const SceneObject& o = e.collider->object();
    e.lastMatrix = o.localToWorld();
    // Only position and rotation go into the Bullet transform, so a change of size has to come
    // through the shape.
    e.object->setWorldTransform(toBt(o.transformPoint(e.collider->center), o.rotation()));
}

void PhysicsWorld::Impl::addOwnObject(ColliderEntry& e) {
    const bool trigger = e.mode == ColliderEntry::Mode::Trigger;
    e.key = keyOf(*e.collider);
    e.shape = makeShape(e.key);
    // The entry keeps its mode without an object, which is why detach and pushColliders check for
    // null.
    if (!e.shape) return;
    if (trigger)
        e.object = std::make_unique<btGhostObject>();
    else
        e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserIndex(kProxyCollider);
    e.object->setUserPointer(&e);
    if (trigger)
        e.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    (e.body ? 0 : btCollisionObject::CF_STATIC_OBJECT));
    else
        e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Bullet computes the bounds on entry from the current transform, so placing comes first.
    placeOwnObject(e);
    enterWorld(e);
}

/// Puts a collider where its hierarchy says it belongs now.
void PhysicsWorld::Impl::attach(ColliderEntry& e) {
    Collider& c = *e.collider;
    Rigidbody* rb = c.attachedRigidbody();
    BodyEntry* b = entryOf(rb);
    ColliderEntry::Mode mode;
    // Having no shape outranks isTrigger. A box with isTrigger set under a body becomes a Trigger
    // with that body recorded, not a Child.
    if (c.shape().kind == ColliderShape::Kind::None)
        mode = b ? ColliderEntry::Mode::Wheel : ColliderEntry::Mode::None;
    else if (c.isTrigger)
        mode = ColliderEntry::Mode::Trigger;
    else
        mode = b ? ColliderEntry::Mode::Child : ColliderEntry::Mode::Static;

    // Recorded even when nothing else changes, or noticeHierarchyChanges would raise the flag
    // again every step.
    e.parentSeen = c.object().parent();
    e.rootSeen = rootOf(c.object());
    e.triggerSeen = c.isTrigger;
    if (mode == e.mode && b == e.body) return;
    // Reads the old mode and body, so it must run before they are overwritten.
    detach(e);
    e.mode = mode;
    e.body = b;
    switch (mode) {
    case ColliderEntry::Mode::Static:
    case ColliderEntry::Mode::Trigger:
        addOwnObject(e);
        break;
    case ColliderEntry::Mode::Child:
        b->members.push_back(&e);
        b->dirty = true;
        break;
    case ColliderEntry::Mode::Wheel:
        b->wheels.push_back(&e);
        // Wheels act on the body one after another, so id order keeps the result independent of
        // attach order.
        std::sort(b->wheels.begin(), b->wheels.end(), [](auto* x, auto* y) { return x->id < y->id; });
        break;
    case ColliderEntry::Mode::None:
        break;
    }
}

void PhysicsWorld::Impl::resolveTopology() {
    if (!topologyDirty) return;
    topologyDirty = false;
    for (auto& b : bodies)
        if (!b->body) createBody(*b);
    for (auto& c : colliders)
        attach(*c);
    // Comes last so that one rebuild covers all the colliders that joined or left a body.
    for (auto& b : bodies)
        if (b->dirty) rebuildBody(*b);
}

void PhysicsWorld::Impl::noticeHierarchyChanges() {
    for (auto& c : colliders) {
        const SceneObject& o = c->collider->object();
        // The root check catches an ancestor moved to another tree while the direct parent stays
        // the same.
        if (o.parent() != c->parentSeen || c->collider->isTrigger != c->triggerSeen ||
            (o.parent() && rootOf(o) != c->rootSeen)) {
            topologyDirty = true;
            return;
        }
    }
}

void PhysicsWorld::Impl::pushColliders() {
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        if ((e.mode != ColliderEntry::Mode::Static && e.mode != ColliderEntry::Mode::Trigger) || !e.object)
            continue;
        const Collider& c = *e.collider;
        const SceneObject& o = c.object();
        const Mat4& m = o.localToWorld();
        const bool moved = std::memcmp(&m, &e.lastMatrix, sizeof(Mat4)) != 0;
        // Shape and center are compared too, since editing them leaves the matrix unchanged.
        if (!moved && c.shape() == e.key.shape && c.center == e.key.center) continue;
        ShapeKey key = keyOf(c);
        if (!(key == e.key)) {
            // A new size: Bullet caches collision algorithms per shape, so re-enter the object.
            auto shape = makeShape(key);
            // The old shape, key and matrix all stay, so the next push tries again.
            if (!shape) continue;
            world.removeCollisionObject(e.object.get());
            // The object must point at the new shape before the assignment below frees the old
            // one.
            e.object->setCollisionShape(shape.get());
            e.shape = std::move(shape);
            e.key = key;
            placeOwnObject(e);
            enterWorld(e);
            continue;
        }
        placeOwnObject(e);
        // Sleeping objects are left out of the world's regular bounds refresh, so a moved one
        // needs its own.
        world.updateSingleAabb(e.object.get());
    }
}

} // namespace engine
