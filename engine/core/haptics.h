// The device's vibration: game code asks for a buzz; the platform, when it has something that can
// buzz (a phone in a browser, a game controller with rumble), says how. Headless it does nothing
// but count the requests.
#pragma once

#include <functional>

namespace engine::haptics {

/// Vibrates the device for `milliseconds`, where it can.
void vibrate(int milliseconds);
/// What vibrates: set by the platform at start-up (empty: nothing).
void setVibrator(std::function<void(int milliseconds)> vibrator);
/// Requests so far in this run.
int vibrations();

} // namespace engine::haptics
