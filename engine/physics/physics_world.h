// The physics world: a Bullet world stepped once per fixed step of the frame loop, the home of every
// rigid body and collider in the scene, and the one place trigger and collision calls come from.
// Bullet stays behind this header so game code only ever sees engine types.
#pragma once

#include "engine/core/math.h"
#include "engine/core/world.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

/// What a ray found.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    /// The rigid body the collider belongs to, null for static geometry.
    Rigidbody* rigidbody = nullptr;
};

/// Which colliders a ray may stop at.
struct RaycastFilter {
    /// Colliders on this object or below it are passed through (a vehicle's own wheels and body,
    /// the player a camera looks at).
    const SceneObject* ignore = nullptr;
    bool hitTriggers = false;
};

/// The world system that simulates rigid bodies and reports triggers and collisions. Add it with
/// `world.addSystem(std::make_unique<PhysicsWorld>())`; bodies and colliders sign themselves in
/// and out as they are enabled and disabled.
class PhysicsWorld : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return m_gravity; }
    void setGravity(Vec3 gravity);

    /// One fixed step: pushes moved kinematic bodies, static colliders and triggers to Bullet,
    /// runs the wheels, steps once, writes dynamic bodies back to their objects, then delivers
    /// trigger enter/stay/exit and collision enter to both objects of every pair.
    void onPhysicsStep(World& world, float step) override;

    /// The nearest collider along the ray within `maxDistance`, triggers skipped unless asked.
    /// Sees bodies where the last step left them and static geometry where it was last pushed.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      const RaycastFilter& filter = {});

    /// Counts for tests and benchmarks.
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;

    // ---- sign-in, used by the components themselves ----
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Vec3 m_gravity{0, -9.81f, 0};
};

/// Registers Rigidbody and the collider types; safe to call more than once.
void registerPhysicsTypes();

} // namespace engine
