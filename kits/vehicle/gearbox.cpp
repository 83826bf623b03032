// The gearbox's shift points and revs. Kept apart from any vehicle so tests can run it through
// a speed sweep on its own.
#include "kits/vehicle/gearbox.h"

#include <algorithm>
#include <cmath>

namespace kits::vehicle {

float Gearbox::update(float speedShare, float throttle) {
    const int count = std::max(gears, 1);
    const float share = std::clamp(std::fabs(speedShare), 0.0f, 1.0f);
    const float width = 1.0f / static_cast<float>(count);
    m_gear = std::clamp(m_gear, 1, count);
    // Up as soon as the gear is used up; down only once clearly below it.
    while (m_gear < count && share >= static_cast<float>(m_gear) * width)
        ++m_gear;
    while (m_gear > 1 && share < static_cast<float>(m_gear - 1) * width - hysteresis)
        --m_gear;

    const float low = static_cast<float>(m_gear - 1) * width;
    const float within = std::clamp((share - low) / width, 0.0f, 1.0f);
    const float floor = m_gear == 1 ? 0.0f : std::clamp(shiftRevs, 0.0f, 1.0f);
    float revs = floor + (1 - floor) * within;
    if (m_gear == 1) revs = std::max(revs, std::clamp(throttle, 0.0f, 1.0f) * freeRevs);
    return std::clamp(revs, 0.0f, 1.0f);
}

} // namespace kits::vehicle
