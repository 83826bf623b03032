// The vibration switch and the platform's motor (see haptics.h).
#include "engine/core/haptics.h"

#include <utility>

namespace engine::haptics {
namespace {

bool g_enabled = true;
std::function<void(int)> g_motor;

} // namespace

void vibrate(int milliseconds) {
    if (g_enabled && g_motor && milliseconds > 0) g_motor(milliseconds);
}

void setEnabled(bool on) {
    g_enabled = on;
}

bool enabled() {
    return g_enabled;
}

void setMotor(std::function<void(int)> motor) {
    g_motor = std::move(motor);
}

} // namespace engine::haptics
