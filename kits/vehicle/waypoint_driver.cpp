// The computer rider's step: advance along the loop, steer at a point ahead on its line (pure
// pursuit), choose the speed the bends ahead and the traffic allow, work the pedals towards it,
// and watch for being stuck. All geometry is flat: the loop runs over the ground.
#include "kits/vehicle/waypoint_driver.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kits::vehicle {

using engine::Vec3;

namespace {

// Below this (m/s) a rider that wants to go counts as standing still.
constexpr float kStillSpeed = 0.8f;
// A rider that wants less than this (m/s) is waiting on purpose, not stuck.
constexpr float kWantsToMove = 2;
// Below this wanted speed (m/s) it stands and holds the brake at this share.
constexpr float kStandSpeed = 0.3f;
constexpr float kHoldBrake = 0.3f;
// Seconds with nothing in front before a patient driver queues again instead of passing.
constexpr float kClearTime = 2;
// The eye the traffic rays look from, above the vehicle's origin, and their spread either side.
constexpr float kEyeHeight = 0.7f;
constexpr float kRaySpread = 0.6f;
// How fast the rider moves across to pass and back onto its line, m/s.
constexpr float kPassRate = 1.5f;
constexpr float kReturnRate = 0.8f;
// Going by a vehicle it pulled out round, it closes on it no faster than this (m/s), and it
// counts the vehicle as passed this far behind it (m).
constexpr float kPassClosing = 5;
constexpr float kPassedBehind = 2;
// Pulling out from behind a vehicle it stands at, it rolls at this speed (m/s).
constexpr float kPullOutSpeed = 1.5f;
// A bend's speed is never planned below this (m/s), and the steering's limit is found to within
// a share of 2^-kBendSteps of the grip's.
constexpr float kSlowestBend = 1;
constexpr int kBendSteps = 10;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}
Vec3 flatDirection(Vec3 v) {
    return engine::normalize(flat(v));
}
/// To the right of a flat direction (x of z).
Vec3 rightOf(Vec3 d) {
    return {d.z, 0, -d.x};
}
/// Degrees from `from` to `to` about the vertical, positive to the right.
float signedAngle(Vec3 from, Vec3 to) {
    return std::atan2(from.z * to.x - from.x * to.z, from.x * to.x + from.z * to.z) * engine::kRad2Deg;
}
/// Reverse at full throttle, steering so the nose swings towards the aim `angle` degrees away.
DriveControls backingOff(float angle) {
    DriveControls c;
    c.reverse = true;
    c.throttle = 1;
    c.steering = angle > 0 ? -1.0f : 1.0f;
    return c;
}

float segmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = b - a;
    const float len2 = engine::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(engine::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return engine::distance(p, a + ab * t);
}

} // namespace

void WaypointDriver::onStart() {
    if (!vehicle) vehicle = getComponent<VehicleController>();
    WaypointRoute* r = route.get();
    if (!r || m_started) return;
    m_started = true;
    m_mayPass = queueTime <= 0;
    m_offsets.assign(static_cast<std::size_t>(std::max(r->count(), 0)), 0.0f);
    currentWaypoint = r->wrap(currentWaypoint);
    if (r->count() > 0) pickOffset(currentWaypoint);
}

void WaypointDriver::pickOffset(int i) {
    // Drawn always, even by a perfect rider, so a field's draws do not depend on its skills.
    const float draw = engine::random::range(-1.0f, 1.0f);
    const float stray = (1 - engine::clamp01(lineAccuracy)) * std::max(lineWidth, 0.0f);
    // A route that grew after the start gets lines for its new waypoints as they come up.
    const std::size_t k = static_cast<std::size_t>(route->wrap(i));
    if (k >= m_offsets.size()) m_offsets.resize(k + 1, 0.0f);
    m_offsets[k] = draw * stray;
}

Vec3 WaypointDriver::linePoint(int i) const {
    const WaypointRoute& r = *route;
    const Vec3 p = flat(r.position(i));
    const Vec3 in = flatDirection(p - flat(r.position(i - 1)));
    const std::size_t k = static_cast<std::size_t>(r.wrap(i));
    return p + rightOf(in) * (k < m_offsets.size() ? m_offsets[k] : 0.0f);
}

Vec3 WaypointDriver::aimPoint(Vec3 position, float distanceAhead) const {
    const int n = route->count();
    Vec3 a = linePoint(currentWaypoint - 1);
    Vec3 b = linePoint(currentWaypoint);
    const Vec3 ab = b - a;
    const float len2 = engine::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(engine::dot(flat(position) - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
    Vec3 from = a + ab * t;
    float left = distanceAhead;
    Vec3 along = flatDirection(ab);
    for (int k = 0; k < n; ++k) {
        const float d = engine::distance(from, b);
        if (d >= left) {
            along = flatDirection(b - from);
            from = from + along * left;
            left = 0;
            break;
        }
        left -= d;
        if (d > 1e-4f) along = flatDirection(b - from);
        from = b;
        b = linePoint(currentWaypoint + k + 1);
    }
    return from + rightOf(along) * m_pass;
}

float WaypointDriver::brakingPlan(const VehicleController& v) const {
    // Never a plan the brakes cannot keep: well inside what the vehicle's tyres and brakes give.
    const float brakes = engine::clamp01(brakingShare) * v.maxBraking();
    const float tyres = std::max(brakingGripShare, 0.0f) * v.tyreGrip();
    return std::max(std::min({plannedBraking, brakes, tyres}), 0.5f);
}

float WaypointDriver::bendGrip(const VehicleController& v) const {
    return std::max(std::min(cornerGrip, std::max(cornerGripShare, 0.0f) * v.tyreGrip()), 0.5f);
}

float WaypointDriver::bendSpeed(Vec3 position, float speed, const VehicleController& v) const {
    const int n = route->count();
    const float braking = brakingPlan(v);
    const float grip = bendGrip(v);
    // The speed through the bend at waypoint i, and how far before and after it the bend runs.
    auto bend = [&](int i, float& reach) {
        const Vec3 a = linePoint(i - 1), p = linePoint(i), b = linePoint(i + 1);
        const float in = engine::distance(a, p), out = engine::distance(p, b);
        const float turn =
            std::acos(std::clamp(engine::dot(flatDirection(p - a), flatDirection(b - p)), -1.0f, 1.0f));
        reach = 0;
        if (turn < 0.1f) return std::numeric_limits<float>::infinity();
        const float half = std::tan(std::min(turn, 3.0f) / 2);
        // The line rounds the corner within half of each leg, tighter for sharper turns.
        const float radius = std::max(std::min(cornerRadius / half, 0.5f * std::min(in, out) / half), 2.0f);
        reach = radius * half;
        const float corner = std::sqrt(grip * radius);
        // Never faster than the steering can turn it through that radius: the fastest speed it
        // can, found by halving (the steering holds a tighter arc the slower the bike).
        auto turns = [&](float s) {
            return s / radius <= steeringShare * v.steeringRate(s) * engine::kDeg2Rad;
        };
        if (corner <= kSlowestBend || turns(corner)) return corner;
        float holds = kSlowestBend, fails = corner;
        for (int k = 0; k < kBendSteps; ++k) {
            const float mid = 0.5f * (holds + fails);
            (turns(mid) ? holds : fails) = mid;
        }
        return holds;
    };
    float best = std::numeric_limits<float>::infinity();
    float reach = 0;
    // Still in the bend it has just turned into: hold its speed until out of it.
    const float behind = bend(currentWaypoint - 1, reach);
    if (engine::distance(flat(position), linePoint(currentWaypoint - 1)) < reach) best = behind;
    const float horizon = speed * speed / (2 * braking) + 40;
    float ahead = engine::distance(flat(position), linePoint(currentWaypoint));
    for (int k = 0; k < n && ahead < horizon; ++k) {
        const int i = currentWaypoint + k;
        const float corner = bend(i, reach);
        if (std::isfinite(corner)) {
            const float room = std::max(ahead - reach, 0.0f);
            best = std::min(best, std::sqrt(corner * corner + 2 * braking * room));
        }
        ahead += engine::distance(linePoint(i), linePoint(i + 1));
    }
    return best;
}

float WaypointDriver::trafficSpeed(Vec3 position, Vec3 direction, float speed) {
    auto* physics = world().system<engine::PhysicsWorld>();
    const float step = world().time().fixedDeltaTime;
    if (!physics) return std::numeric_limits<float>::infinity();
    // It looks as far ahead as it needs to stop on its planned braking, and then some.
    const VehicleController* v = vehicle.get();
    const float braking = v ? brakingPlan(*v) : std::max(plannedBraking, 0.5f);
    const float range = followGap + std::fabs(speed) * followTime + speed * speed / (2 * braking) + 6;
    engine::RaycastFilter filter;
    filter.ignore = &object();
    const Vec3 eye = position + Vec3::up() * kEyeHeight;
    const Vec3 side = rightOf(direction);
    std::optional<engine::RaycastHit> nearest;
    for (float s : {0.0f, -kRaySpread, kRaySpread}) {
        auto hit = physics->raycast(eye + side * s, direction, range, filter);
        if (hit && hit->rigidbody && (!nearest || hit->distance < nearest->distance)) nearest = hit;
    }
    if (!nearest) {
        // Out round a vehicle its rays no longer see: it goes by at a closing speed it could
        // still stop from, and back onto its line once the vehicle is behind it.
        if (m_goingBy && engine::dot(m_passing - position, direction) > -kPassedBehind && m_pass != 0)
            return std::max(m_passingSpeed, 0.0f) + kPassClosing;
        m_goingBy = false;
        m_pass = engine::approach(m_pass, 0, kReturnRate * step);
        // Clear of it for a while: a patient driver queues again next time.
        m_clearTime += step;
        if (m_clearTime > kClearTime) m_mayPass = queueTime <= 0;
        return std::numeric_limits<float>::infinity();
    }
    m_clearTime = 0;
    const float theirs = engine::dot(nearest->rigidbody->velocity(), direction);
    m_passing = nearest->point;
    m_passingSpeed = theirs;
    m_goingBy = m_mayPass && passWidth > 0;
    const float keep = followGap + std::max(theirs, 0.0f) * followTime;
    const float room = nearest->distance - keep;
    const float allowed = std::max(
        theirs + std::min(room / std::max(followTime, 0.1f), std::sqrt(2 * braking * std::max(room, 0.0f))),
        0.0f);
    // Held up: pull out to the side away from them, once it may, rolling on at walking pace so
    // the front wheel can turn it out (a bike cannot steer standing still).
    const float where = engine::dot(nearest->point - position, side);
    const float out = m_mayPass ? (where >= 0 ? -passWidth : passWidth) : 0.0f;
    m_pass = engine::approach(m_pass, out, kPassRate * step);
    return out != 0 ? std::max(allowed, kPullOutSpeed) : allowed;
}

float WaypointDriver::routeDistance(Vec3 position) const {
    const int n = route->count();
    float best = std::numeric_limits<float>::infinity();
    const Vec3 p = flat(position);
    for (int i = 0; i < n; ++i)
        best = std::min(best, segmentDistance(p, flat(route->position(i - 1)), flat(route->position(i))));
    return best;
}

void WaypointDriver::advance(Vec3 position) {
    const Vec3 p = flat(position);
    const Vec3 target = linePoint(currentWaypoint);
    const Vec3 leg = target - linePoint(currentWaypoint - 1);
    const float d = engine::distance(p, target);
    // Past it along the leg counts too (a wide line misses the radius), but only nearby: a rider
    // far off on the wrong side of the loop has not passed anything.
    const bool beyond = engine::dot(p - target, leg) > 0 && d < std::max(3 * reachRadius, 20.0f);
    if (d >= reachRadius && !beyond) return;
    currentWaypoint = route->wrap(currentWaypoint + 1);
    ++waypointsPassed;
    pickOffset(currentWaypoint);
}

void WaypointDriver::ResetToRoute() {
    WaypointRoute* r = route.get();
    if (!r || r->count() < 2) return;
    const Vec3 at = r->position(currentWaypoint - 1);
    const Vec3 facing = flatDirection(r->position(currentWaypoint) - at);
    const engine::Quat rotation = engine::Quat::lookRotation(facing, Vec3::up());
    engine::SceneObject& o = object();
    o.setPosition(at);
    o.setRotation(rotation);
    if (VehicleController* v = vehicle.get()) {
        if (engine::Rigidbody* rb = v->rigidbody()) {
            rb->setVelocity({});
            rb->setAngularVelocity({});
            rb->movePosition(at);
            rb->moveRotation(rotation);
        }
        v->applyControls({});
    }
    m_stillTime = 0;
    m_queuedTime = 0;
    m_mayPass = queueTime <= 0;
    m_clearTime = 0;
    m_reverseLeft = 0;
    m_sinceReverse = 1e9f;
    m_pass = 0;
    m_goingBy = false;
    stuck = false;
    ++resets;
}

void WaypointDriver::fixedUpdate() {
    VehicleController* v = vehicle.get();
    WaypointRoute* r = route.get();
    if (!v || !r || r->count() < 2) return;
    if (!m_started) onStart();
    const float step = world().time().fixedDeltaTime;
    engine::SceneObject& o = object();
    const Vec3 position = o.position();
    if (!v->drivable()) {
        // Held at the start or frozen: nothing to do and nothing to be stuck about.
        m_stillTime = 0;
        targetSpeed = 0;
        return;
    }
    if (position.y < fallHeight || routeDistance(position) > maxOffRoute) {
        ResetToRoute();
        return;
    }
    advance(position);

    const float speed = v->drivingSpeed();
    const Vec3 aim = aimPoint(position, std::max(minLookAhead, std::fabs(speed) * lookAheadTime));
    Vec3 facing = flatDirection(o.forward());
    if (engine::length(facing) == 0) facing = flatDirection(-o.up());
    const Vec3 toAim = flatDirection(aim - position);
    const float angle = signedAngle(facing, toAim);

    if (m_reverseLeft > 0) {
        m_reverseLeft -= step;
        targetSpeed = 0;
        if (m_reverseLeft <= 0) {
            stuck = false;
            m_sinceReverse = 0;
        }
        v->applyControls(backingOff(angle));
        return;
    }
    m_sinceReverse += step;

    float roadSpeed =
        std::min(engine::clamp01(topSpeedShare) * v->maxDrivingSpeed(), bendSpeed(position, speed, *v));
    const float bendLimit = roadSpeed;
    if (holding) {
        holdDistance = engine::dot(flat(holdLine - position), facing) - holdMargin;
        // Plans to stop on half its braking, so the pedal keeps ahead of the plan and it stands
        // at the line, not over it. A line already under it (a light turning as it crosses) is
        // behind it and does not hold it.
        if (holdDistance > -holdMargin) {
            const float room = std::max(holdDistance - 1.5f, 0.0f);
            roadSpeed = std::min(roadSpeed, std::sqrt(brakingPlan(*v) * room));
        }
    } else {
        holdDistance = 0;
    }
    const float want = std::min(roadSpeed, trafficSpeed(position, toAim, speed));
    targetSpeed = want;

    DriveControls c;
    // Pure pursuit: the arc through the aim point asks for this yaw rate.
    const float reach = std::max(engine::distance(flat(aim), flat(position)), 0.5f);
    const float curvature = 2 * std::sin(angle * engine::kDeg2Rad) / reach;
    const float yawRate = std::fabs(speed) * curvature * engine::kRad2Deg;
    const float rate = v->steeringRate(std::max(std::fabs(speed), 0.5f));
    float steer = rate > 1e-3f ? yawRate / rate : (angle > 0 ? 1.0f : -1.0f);
    if (std::fabs(angle) > 45) steer = angle > 0 ? 1.0f : -1.0f;
    c.steering = std::clamp(steer, -1.0f, 1.0f);

    // Braking for a bend is planned and stays within the planned rate (the tyres keep their
    // grip); braking for the vehicle in front or a stop line may take the whole brake.
    const float error = want - speed;
    if (want >= v->maxDrivingSpeed()) {
        c.throttle = 1; // flat out: the vehicle's own top speed is the limit
    } else if (error > -0.5f) {
        c.throttle = std::clamp(0.15f + error * 0.6f, 0.0f, 1.0f);
    } else if (error < -1.5f) {
        const bool planned = want >= bendLimit;
        const float limit = planned ? 1.5f * brakingPlan(*v) : 1e9f;
        const float decel = std::min(-error * 2, limit);
        c.throttle = -std::clamp(decel / std::max(v->maxBraking(), 0.1f), 0.0f, 1.0f);
    }
    // Waiting at a line, or behind a standing vehicle while it may not pull out to pass: held on
    // the brake (at least). One that passes creeps on instead: a bike cannot turn out of a queue
    // standing still.
    if (want < kStandSpeed && (holding || !m_mayPass || passWidth <= 0))
        c.throttle = std::min(c.throttle, -kHoldBrake);

    // Stuck: it wants to go (bends and lights allowing; traffic is no excuse for longer than
    // `queueTime`) and does not move.
    const bool still = std::fabs(speed) < kStillSpeed;
    m_queuedTime = still && want < roadSpeed ? m_queuedTime + step : 0.0f;
    if (m_queuedTime >= queueTime) m_mayPass = true;
    if (roadSpeed > kWantsToMove && still && m_queuedTime >= queueTime)
        m_stillTime += step;
    else
        m_stillTime = 0;
    if (m_stillTime >= stuckTime) {
        m_stillTime = 0;
        if (m_sinceReverse < 2 * stuckTime) {
            ResetToRoute(); // backing off did not free it
            return;
        }
        m_reverseLeft = reverseTime;
        stuck = true;
        ++reverses;
        c = backingOff(angle);
    }
    v->applyControls(c);
}

void WaypointDriver::describe(engine::TypeBuilder<WaypointDriver>& t) {
    t.field("route", &WaypointDriver::route)
        .field("vehicle", &WaypointDriver::vehicle)
        .field("topSpeedShare", &WaypointDriver::topSpeedShare)
        .field("lineAccuracy", &WaypointDriver::lineAccuracy)
        .field("lineWidth", &WaypointDriver::lineWidth)
        .field("cornerGrip", &WaypointDriver::cornerGrip)
        .field("cornerGripShare", &WaypointDriver::cornerGripShare)
        .field("plannedBraking", &WaypointDriver::plannedBraking)
        .field("brakingShare", &WaypointDriver::brakingShare)
        .field("brakingGripShare", &WaypointDriver::brakingGripShare)
        .field("cornerRadius", &WaypointDriver::cornerRadius)
        .field("steeringShare", &WaypointDriver::steeringShare)
        .field("lookAheadTime", &WaypointDriver::lookAheadTime)
        .field("minLookAhead", &WaypointDriver::minLookAhead)
        .field("reachRadius", &WaypointDriver::reachRadius)
        .field("followGap", &WaypointDriver::followGap)
        .field("followTime", &WaypointDriver::followTime)
        .field("passWidth", &WaypointDriver::passWidth)
        .field("holding", &WaypointDriver::holding)
        .field("holdLine", &WaypointDriver::holdLine)
        .field("holdMargin", &WaypointDriver::holdMargin)
        .field("holdDistance", &WaypointDriver::holdDistance)
        .field("queueTime", &WaypointDriver::queueTime)
        .field("stuckTime", &WaypointDriver::stuckTime)
        .field("reverseTime", &WaypointDriver::reverseTime)
        .field("maxOffRoute", &WaypointDriver::maxOffRoute)
        .field("fallHeight", &WaypointDriver::fallHeight)
        .field("currentWaypoint", &WaypointDriver::currentWaypoint)
        .field("waypointsPassed", &WaypointDriver::waypointsPassed)
        .field("targetSpeed", &WaypointDriver::targetSpeed)
        .field("stuck", &WaypointDriver::stuck)
        .field("reverses", &WaypointDriver::reverses)
        .field("resets", &WaypointDriver::resets)
        .op("ResetToRoute", &WaypointDriver::ResetToRoute);
}

} // namespace kits::vehicle
