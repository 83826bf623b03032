// Colliders: the shapes objects collide and trigger with. A collider under a rigid body becomes
// part of that body's compound shape; one without is static geometry (roads, buildings, ramps);
// a trigger reports overlaps instead of colliding. The object's scale applies to every size.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace physics_detail {
struct ColliderEntry;
}

/// A collider's geometry in its own units, before the object's scale. Wheels have none.
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Ramp };
    Kind kind = Kind::None;
    Vec3 size;
    float radius = 0;
    float height = 0;
    int direction = 1;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    /// Reports enter/stay/exit instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape in the object's local (scaled) space.
    Vec3 center;

    /// The nearest enabled Rigidbody on this object or above it; null for static geometry.
    Rigidbody* attachedRigidbody() const;

    virtual ColliderShape shape() const = 0;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Collider>& t);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;

    physics_detail::ColliderEntry* m_entry = nullptr;
    PhysicsWorld* m_world = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    ColliderShape shape() const override;
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape shape() const override;
    static void describe(TypeBuilder<SphereCollider>& t);
};

/// A capsule whose `height` includes both caps, along X (0), Y (1) or Z (2).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    ColliderShape shape() const override;
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

/// A wedge filling the box of `size`: flat on its bottom face, rising from the bottom edge at −Z
/// to the full height at +Z. Jumps and kickers in the stunt levels are built from these.
class RampCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    ColliderShape shape() const override;
    static void describe(TypeBuilder<RampCollider>& t);
};

} // namespace engine
