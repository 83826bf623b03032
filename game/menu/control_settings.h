// The settings panel's controls of the ride: tilt steering (on a device with an orientation
// sensor only) with its sensitivity, and vibration on crashes and hard landings. Each is saved at
// once; the riding pedals read the tilt settings when a ride starts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace game {

class ControlSettings : public engine::Component {
public:
    /// The tilt row: hidden on a device without an orientation sensor.
    engine::Ref<engine::SceneObject> tiltRow;
    engine::Ref<engine::Text> tiltState;
    engine::Ref<engine::Slider> sensitivity;
    engine::Ref<engine::Text> vibrationState;

    static constexpr float kDefaultSensitivity = 1;

    void ToggleTilt();
    void ToggleVibration();
    void SetSensitivity(float value);

    void onEnable() override;

    static void describe(engine::TypeBuilder<ControlSettings>& t);

private:
    void show();
};

} // namespace game
