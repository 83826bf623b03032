// The wheel model: a spring-damper along the suspension, drive and brake along the tyre, and
// sideways grip that cancels the wheel's sliding in one step, all within one friction circle of
// the load times the friction multipliers. A wheel asked for more than its grip spins or locks
// and then holds only its sliding share. All of it goes on as impulses before Bullet steps.
#include "engine/physics/wheel_collider.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kRollingResistance = 0.01f; // of the load
// A spinning or locked tyre slides, and sliding rubber holds less than rolling rubber.
constexpr float kSlidingGrip = 0.8f;
// Contact normals further than this (cosine) from the wheel's up are an edge, not the road.
constexpr float kSteepestGround = 0.7f;
// Below this rolling speed (m/s) a braked wheel holds the vehicle still rather than locking.
constexpr float kLockSpeed = 1.0f;
} // namespace

float WheelCollider::rpm() const {
    return m_angularVelocity * 60.0f / (2.0f * kPi);
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!m_grounded) return false;
    hit = m_hit;
    hit.collider = m_hitCollider.get();
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    const SceneObject& o = object();
    const Vec3 up = o.up();
    const float drop =
        m_grounded ? std::max(0.0f, m_hitDistance - radius) : std::max(0.0f, suspensionDistance);
    position = o.transformPoint(center) - up * drop;
    rotation = normalize(Quat::angleAxis(steerAngle, up) * o.rotation() *
                         Quat::angleAxis(m_spinDegrees, Vec3::right()));
}

void WheelCollider::probe(PhysicsWorld& physics, Rigidbody& body, int wheelsOnBody, float step) {
    const SceneObject& o = object();
    const float dt = std::max(step, 1e-4f);
    const float r = std::max(radius, 0.01f);
    const Vec3 up = o.up();
    const Vec3 origin = o.transformPoint(center);
    const float rayLength = std::max(0.0f, suspensionDistance) + r;

    RaycastFilter filter;
    filter.ignore = &body.object();
    auto hit = physics.raycast(origin, up * -1.0f, rayLength, filter);
    m_grounded = hit.has_value();
    m_origin = origin;
    if (!hit) {
        m_hit = {};
        m_hitCollider.reset();
        m_groundBody = nullptr;
        return;
    }
    m_hitDistance = hit->distance;
    m_groundBody = hit->rigidbody;
    // A ray that catches the edge of a kerb or a step reports the edge's side as the ground:
    // the tyre rides onto it, pushed along its own suspension, not thrown back off it.
    const Vec3 n = dot(hit->normal, up) < kSteepestGround ? up : hit->normal;
    // The spring pushes along the ground's normal, so a parked car on flat ground never creeps.
    // Spring and damper are capped by the mass this wheel's share of the body meets: every wheel
    // pushes at once, and together they must not throw the body past rest in one step.
    const float share = body.effectiveMassAt(origin, n) / static_cast<float>(std::max(1, wheelsOnBody));
    const float k = std::min(spring, share / (dt * dt));
    const float c = std::min(damper, 1.8f * share / dt);
    const float closing = -dot(body.getPointVelocity(origin), n);
    const float load = std::max(0.0f, k * (rayLength - hit->distance) + c * closing);

    const Vec3 heading = Quat::angleAxis(steerAngle, up) * o.forward();
    const Vec3 forward = normalize(heading - n * dot(heading, n));
    m_hit = {hit->point, n, forward, cross(n, forward), load, 0, 0, 0, 0, nullptr};
    m_hitCollider = hit->collider;
}

void WheelCollider::push(Rigidbody& body, float step) {
    if (!m_grounded) return;
    const Vec3 impulse = m_hit.normal * (m_hit.force * step);
    body.addForceAtPosition(impulse, m_origin, ForceMode::Impulse);
    if (m_groundBody && m_groundBody != &body)
        m_groundBody->addForceAtPosition(impulse * -1.0f, m_hit.point, ForceMode::Impulse);
}

void WheelCollider::drive(Rigidbody& body, float step) {
    const float dt = std::max(step, 1e-4f);
    const float r = std::max(radius, 0.01f);
    if (!m_grounded) {
        // In the air the wheel spins freely: the motor speeds it up, brakes and bearings slow it.
        const float inertia = std::max(0.5f * mass * r * r, 1e-3f);
        m_angularVelocity += motorTorque / inertia * dt;
        const float slow = std::max(0.0f, brakeTorque) / inertia * dt;
        m_angularVelocity = m_angularVelocity > 0 ? std::max(0.0f, m_angularVelocity - slow)
                                                  : std::min(0.0f, m_angularVelocity + slow);
        m_angularVelocity *= std::max(0.0f, 1.0f - 0.5f * dt);
        return;
    }
    m_at = m_hit.point + m_hit.normal * forceAppPointDistance;
    const Vec3 v = body.getPointVelocity(m_hit.point);
    m_rollingSpeed = dot(v, m_hit.forwardDir);
    m_slideSpeed = dot(v, m_hit.sidewaysDir);
    m_maxLong = m_hit.force * std::max(0.0f, forwardFriction) * dt;
    m_maxLat = m_hit.force * std::max(0.0f, sidewaysFriction) * dt;
    // Tyres roll with a little resistance, so a parked car stays parked on a near-flat road.
    m_brakeAsked = std::max(0.0f, brakeTorque) / r * dt;
    m_brakeMax = m_brakeAsked + kRollingResistance * m_hit.force * dt;
    m_driveWanted = motorTorque / r * dt;
    // Asked for more than the tyre holds, it spins (under power) or locks (under braking, while
    // rolling): the wheel then slides and holds only its sliding share.
    m_spinning = std::fabs(m_driveWanted) > m_maxLong;
    m_locked = !m_spinning && m_brakeAsked > m_maxLong && std::fabs(m_rollingSpeed) > kLockSpeed;
    if (m_locked) m_brakeMax = kSlidingGrip * m_maxLong;
    const float driveLimit = m_spinning ? kSlidingGrip * m_maxLong : m_maxLong;
    m_brakeWanted = std::clamp(-m_rollingSpeed * body.effectiveMassAt(m_hit.point, m_hit.forwardDir),
                               -m_brakeMax, m_brakeMax);
    m_driveImpulse = std::clamp(m_driveWanted, -driveLimit, driveLimit);
    m_brakeImpulse = 0;
    m_sideImpulse = 0;
    m_sideWanted = 0;
    applyGrip(body, m_hit.forwardDir * m_driveImpulse, m_hit.point);
}

void WheelCollider::grip(Rigidbody& body) {
    if (!m_grounded) return;
    // One round of sequential impulses with accumulated limits: braking (within the grip the
    // drive left over) and sideways sliding (within what the two leave of the friction circle).
    // A few rounds over all wheels settle on the impulses that stop every wheel at once,
    // whichever wheel went first.
    const Vec3 forward = m_hit.forwardDir;
    const Vec3 sideways = m_hit.sidewaysDir;
    const Vec3 along = body.getPointVelocity(m_hit.point);
    const float lo = std::max(-m_brakeMax, -m_maxLong - m_driveImpulse);
    const float hi = std::min(m_brakeMax, m_maxLong - m_driveImpulse);
    const float brake =
        std::clamp(m_brakeImpulse - dot(along, forward) * body.effectiveMassAt(m_hit.point, forward), lo, hi);
    applyGrip(body, forward * (brake - m_brakeImpulse), m_hit.point);
    m_brakeImpulse = brake;

    const float used = std::fabs(m_driveImpulse + m_brakeImpulse) / std::max(m_maxLong, 1e-9f);
    const bool sliding = m_spinning || m_locked;
    const float circle = std::sqrt(std::max(0.0f, 1 - std::min(used, 1.0f) * std::min(used, 1.0f)));
    const float maxSide = m_maxLat * (sliding ? std::min(circle, kSlidingGrip) : circle);
    const Vec3 across = body.getPointVelocity(m_at);
    m_sideWanted = m_sideImpulse - dot(across, sideways) * body.effectiveMassAt(m_at, sideways);
    const float side = std::clamp(m_sideWanted, -maxSide, maxSide);
    applyGrip(body, sideways * (side - m_sideImpulse), m_at);
    m_sideImpulse = side;
}

void WheelCollider::finish(float step) {
    const float r = std::max(radius, 0.01f);
    if (m_grounded) {
        // Grip the tyre asked for but did not get: under power the wheel spins up past the road,
        // under braking it slows towards locked.
        const float budget = std::max(m_maxLong, 1e-6f);
        const float spin = std::clamp((m_driveWanted - m_driveImpulse) / budget, -10.0f, 10.0f);
        const float lock =
            m_locked ? 1.0f : std::min(1.0f, std::fabs(m_brakeWanted - m_brakeImpulse) / budget);
        const float reference = std::max(std::fabs(m_rollingSpeed), 1.0f);
        const float surface = (m_rollingSpeed + spin * reference) * (1 - lock);
        m_hit.forwardSlip = (surface - m_rollingSpeed) / reference;
        m_hit.sidewaysSlip = m_slideSpeed / reference;
        const float longBudget = std::max(m_maxLong, 1e-9f);
        if (m_spinning)
            m_hit.forwardGrip = m_driveWanted / longBudget;
        else if (m_locked)
            m_hit.forwardGrip = -m_brakeAsked / longBudget;
        else
            m_hit.forwardGrip = (m_driveImpulse + m_brakeImpulse) / longBudget;
        m_hit.sidewaysGrip = m_sideWanted / std::max(m_maxLat, 1e-9f);
        m_angularVelocity = surface / r;
    }
    m_spinDegrees = std::fmod(m_spinDegrees + m_angularVelocity * step * kRad2Deg, 360.0f);
}

void WheelCollider::applyGrip(Rigidbody& body, Vec3 impulse, Vec3 at) {
    body.addForceAtPosition(impulse, at, ForceMode::Impulse);
    if (m_groundBody && m_groundBody != &body)
        m_groundBody->addForceAtPosition(impulse * -1.0f, at, ForceMode::Impulse);
}

void WheelCollider::describe(TypeBuilder<WheelCollider>& t) {
    t.field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("mass", &WheelCollider::mass)
        .field("forwardFriction", &WheelCollider::forwardFriction)
        .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle);
}

} // namespace engine
