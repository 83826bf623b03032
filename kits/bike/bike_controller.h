// The bike controller: an arcade two-wheeler on one rigid body. Two rays under the bike stand in
// for the wheels (suspension, ground slope, grip); the controller owns the body's rotation so the
// bike never falls over, and only a child "Body" leans into turns for the look of it. It is a
// vehicle of the vehicle kit: revs, pedals, steering and the two wheels' grip for everyone to read.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>

namespace kits::bike {

class BikeCrash;

/// Drives a bike's rigid body from its inputs, once per physics step.
///
/// Inputs: `acceleration` −1..1 (above 0 the throttle, below 0 the foot brake, proportional),
/// `steering` −1..1 (right is positive), `gearShift` (reverse gear: the throttle then drives
/// backwards up to `reverseSpeed`), `brake` (the hand brake: full braking, no drive).
/// While `activeControl` is off the pedals and steering read as 0 and the bike brakes itself to a
/// stop; while its body is kinematic the controller leaves it alone and `speed` reads 0.
/// In the air there is no drive or steering, gravity acts and the bike levels out softly.
///
/// As a vehicle it has two wheels, the front (0) and the rear (1). A tyre slides when what it is
/// asked for passes `tyreGrip`: hard braking (the hand brake locks the rear alone), a sharp turn at
/// speed, or a hard landing (for `landingSlide` seconds after touching down faster than
/// `landingSpeed`).
class BikeController : public vehicle::VehicleController {
public:
    // ---- inputs ----
    float acceleration = 0;
    float steering = 0;
    bool gearShift = false;
    bool brake = false;
    bool activeControl = true;

    // ---- outputs ----
    /// Speed of the body in km/h (always ≥ 0).
    float speed = 0;
    /// Signed speed along the bike's facing, m/s (negative while reversing).
    float forwardSpeed = 0;
    /// True while at least one wheel ray touches the ground.
    bool grounded = false;

    // ---- crashes (judged by a BikeCrash beside the controller, when there is one) ----
    /// Crashes since the bike was made.
    int crashCount = 0;
    /// True while the bike is down after a crash: no control, the body left to the physics.
    bool crashed = false;

    // ---- settings, per bike ----
    /// The bike's body; the one on the same object when left empty.
    engine::Ref<engine::Rigidbody> body;
    /// The child that leans into turns; a child named "Body" when left empty.
    engine::Ref<engine::SceneObject> leanBody;
    /// Wheels spun by the speed, for the look of it (optional).
    engine::Ref<engine::SceneObject> frontWheel;
    engine::Ref<engine::SceneObject> rearWheel;
    float wheelRadius = 0.33f;

    float topSpeed = 90;            ///< km/h
    float reverseSpeed = 12;        ///< km/h
    float accelerationForce = 2600; ///< newtons of drive at full throttle
    float brakingForce = 5000;      ///< newtons at full brake
    float handling = 80;            ///< degrees per second of turn at walking pace
    float leanAngle = 30;           ///< degrees of visual lean at full steering and speed
    /// Speed loss with nothing pressed (rolling resistance and engine braking), m/s².
    float coastDeceleration = 1.2f;
    /// How fast sideways sliding dies on the ground, per second.
    float grip = 12;

    // ---- suspension: two rays, wheelBase apart, from rayHeight above the bike's origin ----
    float wheelBase = 1.4f;
    float rayHeight = 0.5f;
    /// Extra reach of the rays below the rest position, the suspension's travel.
    float suspensionTravel = 0.35f;
    /// Natural frequency of the suspension spring, rad/s.
    float suspensionStiffness = 9;
    /// Damping ratio of the suspension (1: critically damped).
    float suspensionDamping = 0.9f;

    // ---- as a vehicle ----
    /// Degrees the front wheel turns at full steering (what mudguards and bars follow).
    float maxSteerAngle = 25;
    /// The acceleration a tyre takes before it slides, m/s², along and across it alike.
    float tyreGrip = 12;
    /// Touching down faster than this (m/s, into the road) makes the tyres scrub.
    float landingSpeed = 4;
    float landingSlide = 0.25f;
    /// Moves the wheel objects up and down with their suspension (off: they stay as authored).
    bool wheelsFollowSuspension = false;

    engine::Rigidbody* rigidbody() const override;
    /// Yaw rate in degrees per second the steering gives at `metresPerSecond`.
    float turnRate(float metresPerSecond) const;

    void applyControls(const vehicle::DriveControls& controls) override;
    float drivingSpeed() const override { return forwardSpeed; }
    float maxDrivingSpeed() const override { return std::max(topSpeed / 3.6f, 0.0f); }
    float steeringRate(float metresPerSecond) const override { return turnRate(metresPerSecond); }
    float maxBraking() const override;
    bool drivable() const override;

    void onCreate() override;
    void onStart() override;
    void fixedUpdate() override;
    void update() override;

    static void describe(engine::TypeBuilder<BikeController>& t);

private:
    struct Ground {
        bool hitFront = false, hitRear = false;
        engine::Vec3 pointFront, pointRear;
        engine::Vec3 normalFront, normalRear;
        float distanceFront = 0, distanceRear = 0;
        engine::Vec3 normal;
        float distance = 0; ///< mean ray length of the wheels that touch
    };

    Ground probeGround() const;
    void drive(engine::Rigidbody& rb, const Ground& ground, float step);
    void hold(engine::Rigidbody& rb);
    /// The vehicle's view of the step: pedals, steering angle, and each wheel's contact and slip.
    void measure(const Ground& ground, float step);
    void followSuspension();

    engine::Vec3 m_groundForward{0, 0, 1}; // along the road under the wheels, last grounded step
    float m_yawRate = 0;                   // degrees per second, what the last step asked for
    float m_lean = 0;                      // degrees, smoothed
    float m_wheelSpin = 0;                 // degrees
    // Authored poses of the leaning and spinning children, which the look is added onto.
    engine::Quat m_leanBase, m_frontBase, m_rearBase;
    engine::Vec3 m_frontBasePosition, m_rearBasePosition;
    // What the last step asked of the tyres (m/s², sizes) and how hard the wheels met the road.
    float m_driveAccel = 0, m_brakeDecel = 0, m_sideDecel = 0, m_impactSpeed = 0;
    bool m_handBraking = false;
    engine::Ref<BikeCrash> m_crash;  // the crash judge on the same object, found at the start
    float m_landingLeft[2] = {0, 0}; // seconds each wheel still scrubs after a hard landing
};

} // namespace kits::bike
