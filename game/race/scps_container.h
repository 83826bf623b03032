// The race route: the waypoints in driving order, a closed loop, and the radius inside which a
// racer has reached one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

class SCPSContainer : public engine::Component {
public:
    /// Waypoints in driving order; after the last comes the first of the next lap. Each may carry
    /// a renderer: its next-checkpoint marker.
    std::vector<engine::Ref<engine::SceneObject>> wp;
    float WaypointRadius = 15;

    int count() const { return static_cast<int>(wp.size()); }

    static void describe(engine::TypeBuilder<SCPSContainer>& t);
};

} // namespace game
