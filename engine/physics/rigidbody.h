// Rigidbody: puts an object (and the colliders on it and its children) under the physics world's
// control. Authored settings are plain fields the world picks up every step, so game code may
// flip isKinematic or useGravity at any moment; velocities and forces go straight to the body.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace physics_detail {
struct BodyEntry;
}

/// How addForce and addTorque interpret their argument.
enum class ForceMode {
    Force,         ///< newtons, spread over the next step
    Acceleration,  ///< m/s², spread over the next step, whatever the mass
    Impulse,       ///< newton-seconds, at once
    VelocityChange ///< m/s, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    float mass = 1;
    /// Each step velocity ← velocity × max(0, 1 − drag × step); angular likewise.
    float drag = 0;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7; ///< rad/s; keeps spinning bodies stable
    bool useGravity = true;
    /// Moved only by its object's transform or movePosition/moveRotation, never by physics.
    bool isKinematic = false;
    bool freezeRotation = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    /// While true the centre of mass follows the colliders; setCenterOfMass turns it off.
    bool automaticCenterOfMass = true;
    /// While true the inertia tensor follows the colliders and mass; setting one turns it off.
    bool automaticInertiaTensor = true;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Radians per second, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    /// In the object's axes, relative to its origin (world units).
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia (kg·m²) and the rotation of their axes in the object's frame.
    Vec3 inertiaTensor() const;
    void setInertiaTensor(Vec3 diagonal);
    Quat inertiaTensorRotation() const;
    void setInertiaTensorRotation(Quat rotation);

    /// Moves the body to `position` during the next step: a kinematic body sweeps there (and
    /// pushes what is in the way), a dynamic one is placed there keeping its velocity.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force in the object's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Velocity of a world point carried by the body (linear plus spin).
    Vec3 getPointVelocity(Vec3 worldPoint) const;
    /// The mass a push at `worldPoint` along `direction` meets: less than `mass` away from the
    /// centre, as part of the push turns the body. Wheels use it to stop sliding without
    /// overshooting.
    float effectiveMassAt(Vec3 worldPoint, Vec3 direction) const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;

    physics_detail::BodyEntry* m_entry = nullptr;
    PhysicsWorld* m_world = nullptr;
    // Kept here until the body exists in Bullet (it is built at the next step or ray).
    Vec3 m_velocity;
    Vec3 m_angularVelocity;
    Vec3 m_pendingForce;
    Vec3 m_pendingTorque;
    Vec3 m_centerOfMass;
    Vec3 m_inertiaTensor{1, 1, 1};
    Quat m_inertiaTensorRotation;
    bool m_hasMovePosition = false;
    bool m_hasMoveRotation = false;
    Vec3 m_movePosition;
    Quat m_moveRotation;
};

} // namespace engine
