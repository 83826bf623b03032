// The pedals: press counts from the buttons, eased steering, and the brake-to-reverse switch. A
// press or release reaches the bike at once, so the physics step of the same frame rides on it.
#include "kits/bike/bike_pedals.h"

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/store/preference_store.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

namespace {

// Stops at zero so a stray release cannot leave a negative count, which would swallow the next
// press.
void release(int& count) {
    count = std::max(0, count - 1);
}

} // namespace

// The explicit reference wins, then a controller on this object, then the object tagged `bikeTag`.
// It is looked up afresh on each call and may be null, so callers check it.
BikeController* BikePedals::driven() const {
    if (BikeController* b = bike.get()) return b;
    if (BikeController* b = getComponent<BikeController>()) return b;
    engine::SceneObject* o = world().findWithTag(bikeTag);
    return o ? o->getComponent<BikeController>() : nullptr;
}

void BikePedals::ThrottleDown() {
    ++m_throttle;
    // A zero time step passes the pedals on at once but gives the steering no time to ease; that
    // movement comes from `fixedUpdate`.
    apply(0);
}
void BikePedals::ThrottleUp() {
    release(m_throttle);
    apply(0);
}
void BikePedals::BrakeDown() {
    ++m_brake;
    apply(0);
}
void BikePedals::BrakeUp() {
    release(m_brake);
    apply(0);
}
void BikePedals::LeftDown() {
    ++m_left;
    apply(0);
}
void BikePedals::LeftUp() {
    release(m_left);
    apply(0);
}
void BikePedals::RightDown() {
    ++m_right;
    apply(0);
}
void BikePedals::RightUp() {
    release(m_right);
    apply(0);
}

void BikePedals::HandBrakeDown() {
    ++m_handBrake;
    if (BikeController* b = driven()) b->brake = true;
}

void BikePedals::HandBrakeUp() {
    // A release with no press behind it must not clear a brake that something else has set.
    if (m_handBrake == 0) return;
    release(m_handBrake);
    // With two hand brake buttons held, letting go of one takes the count from 2 to 1 and the
    // brake stays on.
    if (m_handBrake > 0) return;
    if (BikeController* b = driven()) b->brake = false;
}

void BikePedals::onStart() {
    const engine::PreferenceStore& prefs = engine::PreferenceStore::current();
    // A stored setting replaces the field's value only when its key exists; any stored number but
    // 1 turns tilt steering off.
    if (!tiltSettingKey.empty() && prefs.hasKey(tiltSettingKey))
        tiltSteering = prefs.getInt(tiltSettingKey) == 1;
    if (!tiltSensitivityKey.empty() && prefs.hasKey(tiltSensitivityKey))
        tiltSensitivity = prefs.getFloat(tiltSensitivityKey);
    CalibrateTilt();
}

// Takes the way the device is held now as straight ahead. With no reading the centre is 0 and
// `m_calibrated` stays false, so `tiltSteer` tries again later.
void BikePedals::CalibrateTilt() {
    const std::optional<float> tilt = engine::Input::get().tilt();
    m_calibrated = tilt.has_value();
    m_tiltCentre = tilt.value_or(0);
}

float BikePedals::tiltSteer() {
    const std::optional<float> tilt = engine::Input::get().tilt();
    if (!tiltSteering || !tilt) return 0;
    if (!m_calibrated) CalibrateTilt(); // the sensor's first reading came after the start
    const float off = *tilt - m_tiltCentre;
    // The dead zone is subtracted, not just tested, so steering grows from 0 at its edge without a
    // jump. With a dead zone of 3, a full lock of 20 and a sensitivity of 2, the lock is 10 and a
    // tilt 8 left of centre gives 5 / 10, so -0.5.
    const float past = std::max(0.0f, std::fabs(off) - tiltDeadZone);
    const float lock = std::max(0.01f, tiltFullLock) / std::max(0.01f, tiltSensitivity);
    return std::copysign(std::min(1.0f, past / lock), off);
}

void BikePedals::fixedUpdate() {
    apply(engine::time().deltaTime);
}

void BikePedals::apply(float dt) {
    BikeController* b = driven();
    if (!b) return;

    // Steering eases towards the held side; letting go (or holding both) eases back to centre.
    // With no steering button held, a tilted device asks for its share of the lock.
    const int buttons = (m_right > 0) - (m_left > 0);
    // Both buttons held also make `buttons` 0, but that must mean straight ahead, so tilt is asked
    // only when neither is held.
    const float wanted =
        buttons != 0 || (m_right > 0 && m_left > 0) ? static_cast<float>(buttons) : tiltSteer();
    // Steering across the centre uses the return speed first: wanting 1 at -0.4 gives a negative
    // product until the centre is reached, then `steerSpeed` takes over.
    const bool returning = wanted == 0 || wanted * m_steer < 0;
    m_steer = engine::approach(m_steer, wanted, (returning ? steerReturnSpeed : steerSpeed) * dt);
    const bool steerHeld = wanted != 0 || m_steer != 0;
    // The extra write after steering ends delivers the final 0; after that `steering` is left
    // alone for other input to set.
    if (steerHeld || m_steerHeld) b->steering = m_steer;
    m_steerHeld = steerHeld;

    const bool throttle = m_throttle > 0;
    const bool braking = m_brake > 0 && !throttle;
    // Speed matters only for entering reverse. Once in, it holds until the brake is released or
    // the throttle pressed, so gathering speed backwards does not drop it out.
    if (braking && !m_reversing && std::fabs(b->forwardSpeed) < reverseBelow) {
        m_reversing = true;
        b->gearShift = true;
    } else if (m_reversing && !braking) {
        m_reversing = false;
        b->gearShift = false;
    }
    const bool pedalHeld = throttle || braking;
    if (pedalHeld)
        b->acceleration = throttle || m_reversing ? 1.0f : -1.0f;
    else if (m_pedalHeld)
        b->acceleration = 0;
    m_pedalHeld = pedalHeld;
}

void BikePedals::describe(engine::TypeBuilder<BikePedals>& t) {
    t.field("bike", &BikePedals::bike)
        .field("bikeTag", &BikePedals::bikeTag)
        .field("steerSpeed", &BikePedals::steerSpeed)
        .field("steerReturnSpeed", &BikePedals::steerReturnSpeed)
        .field("reverseBelow", &BikePedals::reverseBelow)
        .op("ThrottleDown", &BikePedals::ThrottleDown)
        .op("ThrottleUp", &BikePedals::ThrottleUp)
        .op("BrakeDown", &BikePedals::BrakeDown)
        .op("BrakeUp", &BikePedals::BrakeUp)
        .op("LeftDown", &BikePedals::LeftDown)
        .op("LeftUp", &BikePedals::LeftUp)
        .op("RightDown", &BikePedals::RightDown)
        .op("RightUp", &BikePedals::RightUp)
        .field("tiltSteering", &BikePedals::tiltSteering)
        .field("tiltDeadZone", &BikePedals::tiltDeadZone)
        .field("tiltFullLock", &BikePedals::tiltFullLock)
        .field("tiltSensitivity", &BikePedals::tiltSensitivity)
        .field("tiltSettingKey", &BikePedals::tiltSettingKey)
        .field("tiltSensitivityKey", &BikePedals::tiltSensitivityKey)
        .op("HandBrakeDown", &BikePedals::HandBrakeDown)
        .op("HandBrakeUp", &BikePedals::HandBrakeUp)
        .op("CalibrateTilt", &BikePedals::CalibrateTilt);
}

} // namespace kits::bike
