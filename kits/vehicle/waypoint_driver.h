// The computer rider: steers its vehicle round a waypoint loop, picks its speed from the bends
// ahead and the rider in front, and gets itself going again when it is stuck. Its skill (how
// much of the top speed it dares, how closely it holds the line) makes a field close but varied.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/waypoint_route.h"

#include <vector>

namespace kits::vehicle {

/// Put beside the vehicle's controller (`vehicle`, else the one on its object). Runs every
/// physics step; all its chance comes from the engine's seeded generator, so a run replays.
///
/// A driver that has barely moved for `stuckTime` seconds while it wanted to backs off for
/// `reverseTime`; stuck again soon after (or far off the route, or fallen off the world) it is put
/// back on the waypoint it passed last, facing the next.
class WaypointDriver : public engine::Component {
public:
    engine::Ref<WaypointRoute> route;
    engine::Ref<VehicleController> vehicle;

    // ---- skill ----
    /// Share of the vehicle's top speed it rides at, 0..1.
    float topSpeedShare = 0.9f;
    /// 1 rides the waypoints' line exactly; less strays up to `lineWidth` metres either side.
    float lineAccuracy = 0.8f;
    float lineWidth = 3;
    /// Sideways acceleration it takes bends at, m/s², and at most this share of what the tyres
    /// hold (the vehicle's `tyreGrip`): on grippier tyres a rider dares more.
    float cornerGrip = 7;
    float cornerGripShare = 1;
    /// The braking it plans with, m/s² (the vehicle may brake harder; a plan stays well inside
    /// the vehicle's own braking).
    float plannedBraking = 6;
    /// The share of the vehicle's full braking a plan may count on: a bolder rider brakes later.
    float brakingShare = 0.7f;
    /// ... and the share of what the tyres hold: a rider brakes by the feel of the front tyre.
    float brakingGripShare = 1;
    /// Radius of its line through a square corner, metres (wider bends follow from their angles).
    float cornerRadius = 9;
    /// The share of the vehicle's turn rate its bend plans may use: a bolder rider takes a bend
    /// closer to what the steering gives.
    float steeringShare = 0.85f;

    // ---- line and traffic ----
    /// The point it steers at runs this many seconds ahead, never nearer than `minLookAhead` m.
    float lookAheadTime = 0.55f;
    float minLookAhead = 5;
    /// A waypoint counts as passed inside this radius, or once the rider is beyond it.
    float reachRadius = 6;
    /// Gap kept to the vehicle in front: `followGap` metres plus `followTime` seconds of speed.
    float followGap = 4;
    float followTime = 0.8f;
    /// How far sideways it pulls out to pass a slower vehicle, metres.
    float passWidth = 2.5f;

    // ---- a line to stop at (a red light), set by the game every step ----
    /// While true it stops short of `holdLine` (its centre `holdMargin` metres before it) and waits
    /// there without counting as stuck; a line already behind it is ignored.
    bool holding = false;
    engine::Vec3 holdLine;
    float holdMargin = 2.5f;

    // ---- getting unstuck ----
    /// Seconds it waits on the brake behind a standing vehicle before it pulls out to pass it
    /// (with a `passWidth`) and, failing that, counts as stuck. 0: at once, as a racer does;
    /// traffic queueing at a red light waits.
    float queueTime = 0;
    float stuckTime = 3;
    float reverseTime = 1.5f;
    /// Farther than this from the route, or below `fallHeight`, it is put back at once.
    float maxOffRoute = 40;
    float fallHeight = -20;

    // ---- outputs ----
    /// Index on the route of the waypoint it is heading for.
    int currentWaypoint = 0;
    /// Waypoints passed since the start (a lap adds the route's count).
    int waypointsPassed = 0;
    /// The speed it aims for now, m/s.
    float targetSpeed = 0;
    /// Metres from its front to the hold line while holding, along its way (negative once past).
    float holdDistance = 0;
    /// True while it is backing off or has just been put back.
    bool stuck = false;
    /// How often it had to back off, and how often it was put back.
    int reverses = 0;
    int resets = 0;

    /// Puts the rider back on the waypoint it passed last, facing the next, at rest.
    void ResetToRoute();

    void onStart() override;
    void fixedUpdate() override;

    static void describe(engine::TypeBuilder<WaypointDriver>& t);

private:
    engine::Vec3 linePoint(int i) const;
    engine::Vec3 aimPoint(engine::Vec3 position, float distanceAhead) const;
    float bendSpeed(engine::Vec3 position, float speed, const VehicleController& v) const;
    /// The braking and the sideways grip in bends, m/s², its plans count on with vehicle `v`.
    float brakingPlan(const VehicleController& v) const;
    float bendGrip(const VehicleController& v) const;
    float trafficSpeed(engine::Vec3 position, engine::Vec3 direction, float speed);
    void advance(engine::Vec3 position);
    void pickOffset(int i);
    float routeDistance(engine::Vec3 position) const;

    std::vector<float> m_offsets; // metres right of the line, one per waypoint, drawn on approach
    float m_pass = 0;             // metres right of its line while passing
    engine::Vec3 m_passing;       // where the vehicle it pulled out round was last seen
    float m_passingSpeed = 0;     // and how fast that vehicle was going along its way, m/s
    bool m_goingBy = false;       // out of line round a vehicle not yet behind it
    float m_stillTime = 0;        // seconds it has wanted to move and has not
    float m_queuedTime = 0;       // seconds it has stood held up by the vehicle in front
    bool m_mayPass = true;        // its queue time is over: it pulls out round what holds it up
    float m_clearTime = 0;        // seconds with nothing in front
    float m_reverseLeft = 0;      // seconds of backing off still to go
    float m_sinceReverse = 1e9f;  // seconds since it last finished backing off
    bool m_started = false;
};

} // namespace kits::vehicle
