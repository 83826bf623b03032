// The minimap's scrolling and heading. The UI draws rects unrotated, so the heading shows as a
// marker placed round the arrow; the arrow's own rotation is kept too for anything that reads it.
#include "kits/minimap/minimap.h"

#include "engine/core/object.h"
#include "engine/ui/ui_system.h"

#include <cmath>
#include <numbers>

namespace kits {

namespace {
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
}

void Minimap::hide() {
    object().setActive(false);
}

void Minimap::show() {
    object().setActive(true);
}

bool Minimap::shown() const {
    return object().activeInHierarchy();
}

float Minimap::heading() const {
    if (!target) return 0;
    const engine::Vec3 f = target->forward();
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0; // pointing straight up or down
    float degrees = std::atan2(f.x, f.z) * kDegrees;
    return degrees < 0 ? degrees + 360 : degrees;
}

void Minimap::lateUpdate() {
    if (!target) return;
    const engine::Vec3 p = target->position();
    // The canvas's y grows downwards while the map's north (+Z) is up.
    if (roads)
        roads->position = {-(p.x - mapOrigin.x) * pixelsPerMetre, (p.z - mapOrigin.z) * pixelsPerMetre};
    const float yaw = heading();
    if (arrow) arrow->object().setLocalEulerAngles({0, 0, -yaw});
    if (headingMarker) {
        const float r = yaw / kDegrees;
        headingMarker->position = {std::sin(r) * markerRadius, -std::cos(r) * markerRadius};
    }
}

void Minimap::describe(engine::TypeBuilder<Minimap>& t) {
    t.field("target", &Minimap::target)
        .field("roads", &Minimap::roads)
        .field("arrow", &Minimap::arrow)
        .field("headingMarker", &Minimap::headingMarker)
        .field("mapOrigin", &Minimap::mapOrigin)
        .field("pixelsPerMetre", &Minimap::pixelsPerMetre)
        .field("markerRadius", &Minimap::markerRadius);
    t.op("hide", &Minimap::hide).op("show", &Minimap::show);
}

void registerMinimapTypes() {
    engine::registerUiTypes();
    engine::registerComponent<Minimap>("Minimap");
}

} // namespace kits
