// Tilt steering and vibration in the settings panel (see control_settings.h).
#include "game/menu/control_settings.h"

#include "engine/core/haptics.h"
#include "engine/core/registry.h"
#include "engine/platform/input.h"
#include "engine/store/preference_store.h"

namespace game {

namespace {

engine::PreferenceStore& prefs() {
    return engine::PreferenceStore::current();
}

} // namespace

void ControlSettings::onEnable() {
    // Asked each time the panel opens: a browser reports its sensor only once it has read it.
    if (tiltRow) tiltRow->setActive(engine::Input::get().tilt().has_value());
    // With no saved sensitivity the slider starts at kDefaultSensitivity, which is 1.
    if (sensitivity) sensitivity->value = prefs().getFloat("TiltSensitivity", kDefaultSensitivity);
    show();
}

// Any stored value other than 1 counts as off, so a tap then writes 1. Nothing here applies the
// new value to a ride; it is only stored.
void ControlSettings::ToggleTilt() {
    prefs().setInt("TiltSteering", prefs().getInt("TiltSteering") == 1 ? 0 : 1);
    show();
}

void ControlSettings::ToggleVibration() {
    // The default of 1 means vibration is on until the player turns it off: with nothing saved,
    // the first tap reads 1, makes `on` false and stores 0.
    const bool on = prefs().getInt("Vibration", 1) == 0;
    prefs().setInt("Vibration", on ? 1 : 0);
    // The store alone does not reach the haptics, so the switch is passed on here to take effect
    // at once.
    engine::haptics::setEnabled(on);
    show();
}

void ControlSettings::SetSensitivity(float value) {
    prefs().setFloat("TiltSensitivity", value);
}

// Captions are read back from the store, not from a member, so they follow what was written. The
// vibration default must match the one in ToggleVibration.
void ControlSettings::show() {
    if (tiltState) tiltState->text = prefs().getInt("TiltSteering") == 1 ? "ON" : "OFF";
    if (vibrationState) vibrationState->text = prefs().getInt("Vibration", 1) == 1 ? "ON" : "OFF";
}

void ControlSettings::describe(engine::TypeBuilder<ControlSettings>& t) {
    t.field("tiltRow", &ControlSettings::tiltRow)
        .field("tiltState", &ControlSettings::tiltState)
        .field("sensitivity", &ControlSettings::sensitivity)
        .field("vibrationState", &ControlSettings::vibrationState);
    t.op("ToggleTilt", &ControlSettings::ToggleTilt)
        .op("ToggleVibration", &ControlSettings::ToggleVibration)
        .op("SetSensitivity", &ControlSettings::SetSensitivity);
}

} // namespace game
