// The device's vibration as game code sees it: a short buzz on a crash or a hard landing, where
// the platform can give one (a phone's browser), and a switch the player's setting turns off.
// The platform installs the motor; without one (a desktop, headless) a buzz does nothing.
#pragma once

#include <functional>

namespace engine::haptics {

/// Buzzes for `milliseconds` when vibration is on and the platform has a motor. Main thread only.
void vibrate(int milliseconds);
/// On unless the player turned it off.
void setEnabled(bool on);
bool enabled();
/// What buzzes (the platform's); empty: nothing.
void setMotor(std::function<void(int milliseconds)> motor);

} // namespace engine::haptics
