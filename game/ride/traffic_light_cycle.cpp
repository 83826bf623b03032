// The signal cycle. The lamps are only switched when the phase changes, so a head costs nothing
// between changes, and it runs on game time: the pause holds the lights with everything else.
#include "game/ride/traffic_light_cycle.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace game {

// One clock, m_clock, decides everything: phase() derives the phase from it and show() passes that
// phase to the lamps. The Set methods, onStart() and update() only move the clock and then call
// show(), so a jump carries on from its new place in the cycle. Negative durations count as zero
// throughout.
float TrafficLightCycle::cycle() const {
    return std::max(greenTime, 0.0f) + std::max(yellowTime, 0.0f) + std::max(redTime, 0.0f);
}

int TrafficLightCycle::phase() const {
    const float total = cycle();
    if (total <= 0) return 0;
    // With the default 8, 2 and 10 seconds, a clock of 9 gives yellow and 25 wraps to 5, green. A
    // negative clock reads as 0, so a negative offset lengthens the first green.
    const float t = std::fmod(std::max(m_clock, 0.0f), total);
    if (t < std::max(greenTime, 0.0f)) return 0;
    if (t < std::max(greenTime, 0.0f) + std::max(yellowTime, 0.0f)) return 1;
    return 2;
}

void TrafficLightCycle::show() {
    const int p = phase();
    // m_shown starts at -1, which no phase equals, so the first call sets all the lamps.
    if (p == m_shown) return;
    m_shown = p;
    if (green) green->setActive(p == 0);
    if (yellow) yellow->setActive(p == 1);
    if (red) red->setActive(p == 2);
}

void TrafficLightCycle::SetGreen() {
    m_clock = 0;
    show();
}

void TrafficLightCycle::SetYellow() {
    m_clock = std::max(greenTime, 0.0f);
    show();
}

void TrafficLightCycle::SetRed() {
    m_clock = std::max(greenTime, 0.0f) + std::max(yellowTime, 0.0f);
    show();
}

void TrafficLightCycle::onStart() {
    m_clock = offset;
    show();
}

void TrafficLightCycle::update() {
    const float total = cycle();
    m_clock += engine::time().deltaTime;
    // Keeping the remainder instead of resetting to 0 stops long frames from making the cycle
    // drift.
    if (total > 0 && m_clock >= total) m_clock = std::fmod(m_clock, total);
    show();
}

void TrafficLightCycle::describe(engine::TypeBuilder<TrafficLightCycle>& t) {
    t.field("red", &TrafficLightCycle::red)
        .field("yellow", &TrafficLightCycle::yellow)
        .field("green", &TrafficLightCycle::green)
        .field("greenTime", &TrafficLightCycle::greenTime)
        .field("yellowTime", &TrafficLightCycle::yellowTime)
        .field("redTime", &TrafficLightCycle::redTime)
        .field("offset", &TrafficLightCycle::offset);
    t.op("SetGreen", &TrafficLightCycle::SetGreen)
        .op("SetYellow", &TrafficLightCycle::SetYellow)
        .op("SetRed", &TrafficLightCycle::SetRed);
}

} // namespace game
