// A closed loop of waypoints that computer-driven vehicles follow: after the last comes the first.
// One route serves a whole field; each driver keeps its own place on it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace kits::vehicle {

class WaypointRoute : public engine::Component {
public:
    /// The waypoints in driving order.
    std::vector<engine::Ref<engine::SceneObject>> waypoints;

    int count() const { return static_cast<int>(waypoints.size()); }
    /// Waypoint `i` of the loop (any integer: it wraps); the route's own position when missing.
    engine::Vec3 position(int i) const;
    int wrap(int i) const;

    static void describe(engine::TypeBuilder<WaypointRoute>& t);
};

} // namespace kits::vehicle
