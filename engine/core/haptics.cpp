#include "engine/core/haptics.h"

#include <utility>

namespace engine::haptics {
namespace {
std::function<void(int)> g_vibrator;
int g_vibrations = 0;
} // namespace

void vibrate(int milliseconds) {
    ++g_vibrations;
    if (g_vibrator && milliseconds > 0) g_vibrator(milliseconds);
}

void setVibrator(std::function<void(int)> vibrator) {
    g_vibrator = std::move(vibrator);
}

int vibrations() {
    return g_vibrations;
}

} // namespace engine::haptics
