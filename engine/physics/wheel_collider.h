// WheelCollider: a wheel on a ray — one ray down per step for the suspension, then tyre forces at
// the contact patch within one grip budget (drive, brakes and cornering share it). No shape of its
// own; it acts on the rigid body it belongs to. Vehicles set motorTorque, brakeTorque and
// steerAngle and read the ground hit for skids and sounds.
#pragma once

#include "engine/physics/colliders.h"

namespace engine {

/// The contact a grounded wheel reports.
struct WheelHit {
    Vec3 point;
    Vec3 normal;
    Vec3 forwardDir;
    Vec3 sidewaysDir;
    /// Suspension force pushing the body up, newtons.
    float force = 0;
    /// Tyre surface speed minus road speed, over the road speed (at least 1 m/s): 0 with grip to
    /// spare, positive for wheelspin under power, −1 for a wheel locked under braking.
    float forwardSlip = 0;
    /// Sideways speed over forward speed at the contact (0 rolling straight, about ±1 at 45°).
    float sidewaysSlip = 0;
    /// Share of the tyre's grip asked for along its roll (below 0 braking, above 0 driving) and
    /// across it; at a size of 1 or more the tyre slides (it spins, locks or drifts).
    float forwardGrip = 0;
    float sidewaysGrip = 0;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
public:
    float radius = 0.5f;
    /// How far the wheel hangs below `center` with nothing pressing it up.
    float suspensionDistance = 0.3f;
    float spring = 35000;
    float damper = 4500;
    float mass = 20;
    /// Grip multipliers for the rolling and sideways directions (the friction coefficient: the
    /// force a tyre holds over its load). Along and across share one budget: a tyre braking or
    /// driving at its limit has no grip left to corner, and a spinning or locked one slides.
    float forwardFriction = 1;
    float sidewaysFriction = 1;
    /// Height above the contact point where the sideways grip acts; higher rolls the body less.
    /// Drive and brakes act at the contact, so they pitch the body onto one axle's springs.
    float forceAppPointDistance = 0;

    // ---- inputs, newton-metres and degrees ----
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0;

    bool isGrounded() const { return m_grounded; }
    /// Wheel revolutions per minute, positive rolling forwards.
    float rpm() const;
    /// The ground contact of the last step; false when airborne.
    bool getGroundHit(WheelHit& hit) const;
    /// Where the wheel's hub is and how it is turned (steer and spin), for the wheel's mesh.
    void getWorldPose(Vec3& position, Quat& rotation) const;

    ColliderShape shape() const override { return {}; }

    static void describe(TypeBuilder<WheelCollider>& t);

private:
    friend struct PhysicsWorld::Impl;

    // One step on `body`, run by the physics world before Bullet steps: every wheel of the body
    // probes the ground (all reading the same state), every suspension pushes, every motor
    // drives, a few rounds of grip over all the wheels follow, then each wheel notes its slip.
    void probe(PhysicsWorld& physics, Rigidbody& body, int wheelsOnBody, float step);
    void push(Rigidbody& body, float step);
    void drive(Rigidbody& body, float step);
    void grip(Rigidbody& body);
    void finish(float step);
    void applyGrip(Rigidbody& body, Vec3 impulse, Vec3 at);

    bool m_grounded = false;
    WheelHit m_hit;
    Ref<Collider> m_hitCollider; // what m_hit.collider is read back from, so it never dangles
    float m_hitDistance = 0;
    Vec3 m_origin;
    Rigidbody* m_groundBody = nullptr; // only used within the step that found it
    // This step's grip budget and what has been used of it (impulses, N·s).
    Vec3 m_at; // where the sideways grip acts; drive and brakes act at m_hit.point
    float m_rollingSpeed = 0, m_slideSpeed = 0;
    float m_maxLong = 0, m_maxLat = 0, m_brakeMax = 0, m_brakeAsked = 0;
    float m_driveWanted = 0, m_driveImpulse = 0, m_brakeWanted = 0, m_brakeImpulse = 0, m_sideImpulse = 0;
    float m_sideWanted = 0;
    bool m_spinning = false, m_locked = false;
    float m_angularVelocity = 0; // rad/s
    float m_spinDegrees = 0;
};

} // namespace engine
