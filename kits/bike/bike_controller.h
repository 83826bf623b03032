// The bike controller: a two-wheeler on one rigid body, ridden through its two wheel colliders.
// The engine's torque (by revs and gear) drives the rear tyre, the brakes' torque slows each wheel,
// and the tyres' grip — one budget along and across each tyre — is all that moves the bike on the
// road. An assist keeps the body upright (the rider balances it) and levels it softly in the air;
// only a child "Body" leans, by the angle the turn asks for. It is a vehicle of the vehicle kit:
// revs, pedals, steering and the two wheels' grip for everyone to read.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "kits/vehicle/vehicle_controller.h"

#include <algorithm>
#include <string_view>

namespace kits::bike {

class BikeCrash;

/// Rides a bike's rigid body through its tyres, once per physics step.
///
/// Inputs: `acceleration` −1..1 (above 0 the throttle, below 0 the foot brake on both wheels,
/// proportional), `steering` −1..1 (right is positive), `gearShift` (reverse gear: the throttle
/// then drives backwards up to `reverseSpeed`), `brake` (the hand brake: it locks the rear wheel,
/// no drive). While `activeControl` is off the pedals and steering read as 0 and the bike brakes
/// itself to a stop; while its body is kinematic the controller leaves it alone and `speed` reads 0.
/// In the air the tyres hold nothing: the bike keeps its momentum and gravity acts.
///
/// The bike's record is physical: `topSpeed`, `power`, `brakeTorque`, `grip` and the body's mass.
/// A bike whose record has a mass, power, brake torque or grip of 0 or less, or that lacks a
/// wheel collider, is refused with one error naming it and the field, and stays out of the ride.
///
/// As a vehicle it has two wheels, the front (0) and the rear (1), each reporting the share of its
/// grip in use: a tyre slides once asked for more than it holds (full throttle from rest spins the
/// rear, a hard brake at speed locks a wheel, the hand brake locks the rear).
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
    /// True while at least one tyre touches the ground.
    bool grounded = false;
    /// Degrees the rider and bike lean into the turn, right positive: atan(v²/(r g)) of the arc
    /// the body is riding, eased.
    float lean = 0;

    // ---- crashes (judged by a BikeCrash beside the controller, when there is one) ----
    /// Crashes since the bike was made.
    int crashCount = 0;
    /// True while the bike is down after a crash: no control, the body left to the physics.
    bool crashed = false;

    // ---- the bike's record ----
    float topSpeed = 90;          ///< km/h, where the engine runs out of revs in top gear
    float reverseSpeed = 12;      ///< km/h
    float power = 6;              ///< kW at the rear wheel, the peak of every gear
    float brakeTorque = 420;      ///< N·m on the front wheel at full foot brake
    float rearBrakeShare = 0.3f;  ///< the rear brake's torque as a share of the front's
    float handBrakeTorque = 2000; ///< N·m on the rear wheel, enough to lock it
    float grip = 1.0f;            ///< the tyres' friction coefficient
    /// The share of the grip the steering asks for at speed: turns stay inside what the tyres
    /// hold (the phone rider's assist), so the steering is gentler the faster the bike goes.
    float cornering = 0.7f;
    /// Degrees the front wheel turns at full steering at walking pace.
    float maxSteerAngle = 25;
    /// Degrees the body leans at most (what the rider can show).
    float maxLean = 45;
    /// Air drag: drag coefficient times frontal area, m².
    float dragArea = 0.5f;
    /// The engine's braking with the throttle closed, m/s² of the bike's mass at the rear tyre.
    float engineBraking = 1.0f;

    // ---- the parts ----
    /// The bike's body; the one on the same object when left empty.
    engine::Ref<engine::Rigidbody> body;
    /// The two tyres the bike rides on (left empty: the wheel colliders under the bike, the
    /// foremost the front); the controller sizes their springs to the bike's mass and gives them
    /// its grip.
    engine::Ref<engine::WheelCollider> frontTyre;
    engine::Ref<engine::WheelCollider> rearTyre;
    /// How far each spring sinks under the bike's weight at rest, m, and its damping ratio.
    float suspensionSag = 0.08f;
    float suspensionDamping = 0.5f;
    /// The child that leans into turns; a child named "Body" when left empty.
    engine::Ref<engine::SceneObject> leanBody;
    /// Wheels spun by the speed, for the look of it (optional).
    engine::Ref<engine::SceneObject> frontWheel;
    engine::Ref<engine::SceneObject> rearWheel;
    float wheelRadius = 0.33f;
    /// Moves the wheel objects up and down with their suspension (off: they stay as authored).
    bool wheelsFollowSuspension = false;

    engine::Rigidbody* rigidbody() const override;
    /// Takes `other`'s record, handling and springs (and its body's mass): this bike then rides as
    /// that one does, whatever it looks like. Before the first step.
    void copyRecord(const BikeController& other);
    /// Yaw rate in degrees per second the steering gives at `metresPerSecond`.
    float turnRate(float metresPerSecond) const;
    /// Metres between the tyres' contacts.
    float wheelBase() const;
    /// False for a bike whose record or parts were refused.
    bool valid() const { return m_valid; }

    void applyControls(const vehicle::DriveControls& controls) override;
    float drivingSpeed() const override { return forwardSpeed; }
    float maxDrivingSpeed() const override { return std::max(topSpeed / 3.6f, 0.0f); }
    float steeringRate(float metresPerSecond) const override { return turnRate(metresPerSecond); }
    float maxBraking() const override;
    float tyreGrip() const override;
    bool drivable() const override;

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void fixedUpdate() override;
    void update() override;

    static void describe(engine::TypeBuilder<BikeController>& t);

private:
    /// Checks the record and the parts once; logs the first fault and says whether to ride.
    bool validate();
    /// The tyres' springs, grip and where their sideways grip acts, from the bike's figures.
    void fitTyres(const engine::Rigidbody& rb);
    /// The torques of the step: the drive on the rear, the brakes on both, the steering angle.
    void drive(engine::Rigidbody& rb);
    /// The rider's balance and the air drag.
    void assist(engine::Rigidbody& rb, float step);
    /// The vehicle's view of the step: pedals, steering angle, and each wheel's contact and grip.
    void measure();
    /// The mean normal of the road under the tyres that touch it; zero with both in the air.
    engine::Vec3 groundNormal() const;
    void followSuspension();
    /// Front wheel degrees at full steering at `metresPerSecond`.
    float steerLimit(float metresPerSecond) const;
    /// Newtons of drive at the rear tyre at full throttle at `metresPerSecond` forwards.
    float driveForce(float metresPerSecond) const;

    bool m_valid = true;
    bool m_checked = false;
    float m_wheelSpin = 0;     // degrees
    float m_open = 0;          // how far the engine has opened up to the throttle, 0..1
    float m_frontPressure = 0; // N·m the front brake has built up to
    // Authored poses of the leaning and spinning children, which the look is added onto.
    engine::Quat m_leanBase, m_frontBase, m_rearBase;
    engine::Vec3 m_frontBasePosition, m_rearBasePosition;
    engine::Ref<BikeCrash> m_crash; // the crash judge on the same object, found at the start
    float m_fallSpeed = 0;          // the fastest the body fell since the tyres left the road, m/s
};

/// The bike on the first active object tagged `tag` (or, when that one is no bike, the first active
/// tagged bike). `found` keeps it while it stays active and tagged, so the cameras, pedals and
/// gauges asking every frame walk the scene only when the bike changes.
BikeController* taggedBike(const engine::World& world, std::string_view tag,
                           engine::Ref<BikeController>& found);

} // namespace kits::bike
