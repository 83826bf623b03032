// The on-screen pedals: what the throttle, brake, steering and hand-brake buttons press. Buttons
// call the press and release operations, which reach the bike at once; every physics step the
// pedals turn what is held into the bike's inputs, easing the steering in and out as a rider's
// hands would.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_controller.h"

#include <string>

namespace kits::bike {

/// Put on the bike or on the riding canvas. Drives `bike`, else the BikeController on its own
/// object, else the active bike tagged `bikeTag`. Every press counts, so a key and a finger on
/// the same pedal release it only when both let go.
///
/// The pedals write the bike's inputs only while one is held (and once more on release), so code
/// that sets the inputs itself is not overridden by idle buttons. Holding the brake on a bike
/// that has stopped engages the reverse gear and backs it up; pressing the throttle or letting
/// the brake go takes it out again.
class BikePedals : public engine::Component {
public:
    engine::Ref<BikeController> bike;
    std::string bikeTag = "Player";
    /// Steering travel per second while a steering button is held, and back to centre after.
    float steerSpeed = 3;
    float steerReturnSpeed = 5;
    /// Below this forward speed (m/s) a held brake turns into reverse.
    float reverseBelow = 0.5f;
    /// Tilt steering: the device turned like a steering wheel steers while no steering button is
    /// held. Its resting angle when the ride starts is the centre; within the dead zone of it the
    /// bike goes straight, and past it the steering grows to full lock at `tiltFullLock` degrees
    /// over the dead zone, divided by the sensitivity (2: full lock at half the turn). The saved
    /// settings under these keys switch it on ("1") and set the sensitivity, when present.
    bool tiltSteering = false;
    float tiltDeadZone = 3;
    float tiltFullLock = 30;
    float tiltSensitivity = 1;
    std::string tiltSettingKey = "TiltSteering";
    std::string tiltSensitivityKey = "TiltSensitivity";

    void ThrottleDown();
    void ThrottleUp();
    void BrakeDown();
    void BrakeUp();
    void LeftDown();
    void LeftUp();
    void RightDown();
    void RightUp();
    void HandBrakeDown();
    void HandBrakeUp();
    /// Takes the device's angle now as the centre of tilt steering.
    void CalibrateTilt();

    /// The steering the pedals are easing, −1..1.
    float steer() const { return m_steer; }
    BikeController* driven() const;

    void onStart() override;
    void fixedUpdate() override;

    static void describe(engine::TypeBuilder<BikePedals>& t);

private:
    /// Writes what is held into the bike's inputs, the steering eased over `dt` seconds.
    void apply(float dt);

    int m_throttle = 0, m_brake = 0, m_left = 0, m_right = 0, m_handBrake = 0;
    float m_steer = 0;
    bool m_pedalHeld = false; // the pedals wrote acceleration last frame
    bool m_steerHeld = false; // the pedals wrote steering last frame
    bool m_reversing = false; // the pedals engaged the reverse gear
    float m_tiltCentre = 0;   // degrees, from CalibrateTilt
    bool m_calibrated = false;

    /// The steering tilt asks for, −1..1 (0 with tilt steering off or no sensor).
    float tiltSteer();
};

} // namespace kits::bike
