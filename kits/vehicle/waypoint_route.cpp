// The waypoint loop's lookups.
#include "kits/vehicle/waypoint_route.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace kits::vehicle {

// Wraps any integer onto the loop (with 5 waypoints, -1 % 5 is -1, plus 5 gives 4) and looks up
// positions there; an empty route is answered first, before any modulo or indexing.
int WaypointRoute::wrap(int i) const {
    const int n = count();
    if (n == 0) return 0;
    i %= n;
    return i < 0 ? i + n : i;
}

engine::Vec3 WaypointRoute::position(int i) const {
    if (waypoints.empty()) return object().position();
    if (engine::SceneObject* o = waypoints[static_cast<std::size_t>(wrap(i))].get()) return o->position();
    return object().position();
}

void WaypointRoute::describe(engine::TypeBuilder<WaypointRoute>& t) {
    t.field("waypoints", &WaypointRoute::waypoints);
}

} // namespace kits::vehicle
