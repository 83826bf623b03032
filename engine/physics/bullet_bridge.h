// Private to engine/physics: the Bullet side of the physics world — conversions, collision groups
// and the bookkeeping that ties each Rigidbody and Collider to its Bullet objects. Only the .cpp
// files of this folder include it, so Bullet never leaks into game code.
#pragma once

#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::physics_detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(Vec3 p, Quat r) {
    return btTransform(toBt(r), toBt(p));
}

// Broadphase groups. Static things never test against each other; a trigger needs a body.
enum Group : int {
    kStaticGroup = 1,
    kStaticTriggerGroup = 2,
    kBodyGroup = 4,
    kBodyTriggerGroup = 8,
    kAllGroups = 15,
};

// What a Bullet object's user pointer holds.
enum ProxyKind : int { kProxyNone = 0, kProxyBody = 1, kProxyCollider = 2 };

struct BodyEntry;

/// Everything that decides a collider's Bullet shape; a change means a new shape.
struct ShapeKey {
    ColliderShape shape;
    Vec3 center;
    Vec3 scale{1, 1, 1};
    bool operator==(const ShapeKey&) const = default;
};

/// Where a compound child sits in its body's object frame (scaled into world units).
struct ChildPlacement {
    Vec3 position;
    Quat rotation;
    bool operator==(const ChildPlacement&) const = default;
};

struct ColliderEntry {
    enum class Mode { None, Static, Trigger, Child, Wheel };

    Collider* collider = nullptr;
    std::uint64_t id = 0;
    Mode mode = Mode::None;
    BodyEntry* body = nullptr;
    // What the attachment was resolved against; a change means resolving again.
    const SceneObject* parentSeen = nullptr;
    const SceneObject* rootSeen = nullptr;
    bool triggerSeen = false;
    // Static and trigger colliders own their Bullet object.
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    Mat4 lastMatrix;
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape; // the compound, or an empty shape
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<ColliderEntry*> members; // solid colliders belonging to the body
    std::vector<ColliderEntry*> built;   // compound child index → collider (null once removed)
    std::vector<ShapeKey> builtKeys;
    std::vector<ChildPlacement> builtPlacements;
    std::vector<ColliderEntry*> wheels;
    bool inWorld = false;
    bool dirty = true;
    bool everBuilt = false;

    // The body's Bullet frame within its object's frame: centre of mass and inertia axes.
    btTransform comFrame = btTransform::getIdentity();
    Vec3 com;
    Vec3 inertia{1, 1, 1};
    Quat inertiaRotation;

    // The settings the Bullet body was built with.
    float builtMass = 0;
    bool builtKinematic = false;
    bool builtAutoCom = true;
    Vec3 builtCom;
    bool builtAutoInertia = true;
    Vec3 builtInertia;
    Quat builtInertiaRotation;
    bool builtUseGravity = true;
    btVector3 builtLinearFactor{1, 1, 1};
    btVector3 builtAngularFactor{1, 1, 1};

    // The object pose last written or pushed; anything else means game code moved it.
    Vec3 lastPosition;
    Quat lastRotation;
    bool movedThisStep = false;

    // Velocities at the start of the step, for the approach speed of new collisions.
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preOrigin{0, 0, 0};

    bool kinematic() const { return builtKinematic; }
};

} // namespace engine::physics_detail
