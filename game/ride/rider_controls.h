// The rider's own controls besides pedals and steering: the indicator lamps that flash by
// themselves while switched on, and the pedal-state flags of the throttle and brake buttons.
// The ride controller's handlers of these buttons (indicators, horn, pause, volume) are in
// ride_buttons.cpp.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"

namespace game {

/// On each indicator lamp: flashes its light while the lamp object is active.
class Blinker : public engine::Component {
public:
    /// The lamp's light, taken from the same object before the first frame.
    engine::Ref<engine::Light> blinkerLight;

    void OnLights();
    void OfLights();

    void onStart() override;

    static void describe(engine::TypeBuilder<Blinker>& t);
};

/// On the ride controller's object: which of the throttle and brake buttons are held.
class HandleCurrentRigidBody : public engine::Component {
public:
    /// The current bike's body, handed over by the ride controller on creation.
    engine::Ref<engine::Rigidbody> Bike;
    bool RacePressed = false;
    float downForce = 0;
    bool BrakePressed = false;
    bool RaceReleaded = false;

    void RaceClicked();
    /// Letting go of the throttle lets go of the brake too.
    void RaceReleased();
    void BrakeClick();
    void BrakeReleased();
    void BikeSet();

    static void describe(engine::TypeBuilder<HandleCurrentRigidBody>& t);
};

/// Registers Blinker and HandleCurrentRigidBody.
void registerRiderControlTypes();

} // namespace game
