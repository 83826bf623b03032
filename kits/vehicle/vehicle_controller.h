// What every vehicle shows the rest of the game: engine revolutions, the pedals and steering as
// the rider works them, and per wheel where it touches the road, how far its suspension is in
// and how much it slides. Sound, smoke, lamps and body parts read this; drivers steer through it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/gearbox.h"

#include <vector>

namespace kits::vehicle {

/// One wheel as its vehicle measured it in the last physics step.
struct WheelState {
    /// The wheel's own object, where its effects (a WheelEffectsListener) live; may be empty.
    engine::Ref<engine::SceneObject> object;
    bool grounded = false;
    /// Where the tyre meets the road (world space); under the hub while airborne.
    engine::Vec3 contactPoint;
    engine::Vec3 contactNormal{0, 1, 0};
    /// Metres the suspension is pushed in from its full droop (0 in the air).
    float travel = 0;
    /// Share of the tyre's grip in use along its roll: below 0 braking, above 0 driving. At a
    /// size of the vehicle's `slipLimit` or more the tyre slides (a lock, a spin, a landing).
    float forwardSlip = 0;
    /// Share of the tyre's grip in use across it (cornering, sliding sideways), signed.
    float sidewaysSlip = 0;
    /// Grounded with a slip at or over the limit.
    bool sliding = false;
};

/// Sits on a wheel's object and hears, once a physics step, whether that wheel slides. While it
/// slides: `emitTyreSmoke` every step, and `playSqueal` when no wheel of the vehicle squeals yet.
/// Once it grips: `stopSqueal` if it was squealing, and `endSkidTrail` every step.
class WheelEffectsListener : public engine::Component {
public:
    virtual void emitTyreSmoke() = 0;
    virtual void playSqueal() = 0;
    virtual void stopSqueal() = 0;
    virtual void endSkidTrail() = 0;
    virtual bool isSquealing() const = 0;
};

/// What a driver, human or computer, asks of a vehicle.
struct DriveControls {
    float steering = 0;     ///< −1..1, right positive
    float throttle = 0;     ///< −1..1; below 0 the foot brake
    bool reverse = false;   ///< the throttle drives backwards
    bool handBrake = false; ///< full braking, no drive
};

/// The vehicle interface. A concrete vehicle (the bike) fills the outputs every physics step and
/// calls `reportWheels`; `updateRevs` runs its gearbox.
class VehicleController : public engine::Component {
public:
    // ---- outputs, as scenes and scenarios name them ----
    /// Engine revolutions, 0 idle to 1 full (registered as "Revs").
    float revs = 0;
    /// The drive asked for, −1..1, negative while driving backwards ("AccelInput").
    float accelInput = 0;
    /// The braking asked for, 0..1 ("BrakeInput").
    float brakeInput = 0;
    /// Degrees the steering is turned, right positive ("CurrentSteerAngle").
    float steerAngle = 0;
    /// The gear in use, from 1.
    int gear = 1;
    /// Wheels sliding in the last step, and every time a wheel started to slide since creation.
    int slidingWheels = 0;
    int slideCount = 0;

    // ---- settings ----
    /// The gearbox the revs come from (see Gearbox).
    int gears = 5;
    float shiftRevs = 0.35f;
    float freeRevs = 0.5f;
    /// A tyre slides once its slip reaches this share of its grip.
    float slipLimit = 1;
    /// How quickly the revs follow the gearbox, per second.
    float revsResponse = 8;

    std::size_t wheelCount() const { return m_wheels.size(); }
    const WheelState& wheel(std::size_t i) const { return m_wheels[i]; }

    // ---- what drivers use ----
    virtual void applyControls(const DriveControls& controls) = 0;
    /// Metres per second along the vehicle's facing, negative backwards.
    virtual float drivingSpeed() const = 0;
    /// The fastest it goes forwards, m/s.
    virtual float maxDrivingSpeed() const = 0;
    /// Deceleration at full foot brake, m/s².
    virtual float maxBraking() const = 0;
    /// The most its tyres hold, along and across together, m/s² (their friction times gravity).
    virtual float tyreGrip() const = 0;
    /// Degrees per second of yaw at full steering at `metresPerSecond`.
    virtual float steeringRate(float metresPerSecond) const = 0;
    /// False while the vehicle is held (frozen, or its controls taken away).
    virtual bool drivable() const = 0;
    virtual engine::Rigidbody* rigidbody() const = 0;

    static void describe(engine::TypeBuilder<VehicleController>& t);

protected:
    /// The wheels' states for the step; `wheels` keeps its size for the vehicle's life.
    std::vector<WheelState>& wheels() { return m_wheels; }
    /// After the wheels are measured: counts the slides and makes the wheels' listeners' calls.
    void reportWheels();
    /// Runs the gearbox at `speedShare` of the top speed and eases the revs towards it.
    void updateRevs(float speedShare, float throttle, float dt);

private:
    Gearbox m_gearbox;
    std::vector<WheelState> m_wheels;
    std::vector<bool> m_wasSliding;
};

} // namespace kits::vehicle
