// The free ride's ambient traffic: cars and scooters driven round lane loops of the city by the
// waypoint driver, stopping at the signals' stop lines while they show red or yellow. Out of free
// ride (any level, a mode zone's level included) the traffic is put away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "game/ride/traffic_light_cycle.h"
#include "kits/vehicle/waypoint_driver.h"

#include <vector>

namespace game {

/// On a stop line across one approach's lane: traffic coming the way `light` faces stops here
/// unless it shows green. The line runs `halfWidth` metres either side of the object.
class TrafficStopLine : public engine::Component {
public:
    engine::Ref<TrafficLightCycle> light;
    float halfWidth = 3.5f;

    /// The way traffic crosses the line: towards the signal head, against the way it faces.
    engine::Vec3 travel() const;

    static void describe(engine::TypeBuilder<TrafficStopLine>& t);
};

/// On the traffic's root. Shows `vehicles` only while the ride is the free ride, and every physics
/// step gives each driver below it the red line ahead of it, if any.
class AmbientTraffic : public engine::Component {
public:
    engine::Ref<engine::SceneObject> vehicles;
    std::vector<engine::Ref<TrafficStopLine>> stopLines;
    /// Lines farther ahead than this (metres) do not hold anyone yet.
    float lookAhead = 45;
    /// Output: whether the traffic is out (free ride).
    bool running = false;

    void onStart() override;
    void update() override;
    void fixedUpdate() override;

    static void describe(engine::TypeBuilder<AmbientTraffic>& t);

private:
    void holdAtRedLines(kits::vehicle::WaypointDriver& driver) const;

    std::vector<engine::Ref<kits::vehicle::WaypointDriver>> m_drivers;
};

} // namespace game
