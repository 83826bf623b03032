// A crash from the blow to standing up again. While the bike is down the controller leaves its
// body to the physics; this lays it on its side (so it slides rather than rolls like a log), wears
// its slide down, flies the rider off in a tumble, and after `downTime` stands it up again.
#include "kits/bike/bike_crash.h"

#include "engine/core/format.h"
#include "engine/core/haptics.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "kits/bike/bike_controller.h"
#include "kits/vehicle/waypoint_driver.h"

#include <cmath>

namespace kits::bike {

using engine::Quat;
using engine::Vec3;

namespace {

// Seconds a crashed bike takes to fall onto its side.
constexpr float kFallTime = 0.35f;
// How hard a bike on its side scrapes to a stop, m/s².
constexpr float kSlideDeceleration = 7;
// The rider leaves the bike with this share of its speed, thrown up at kRiderLift m/s.
constexpr float kRiderCarry = 0.7f;
constexpr float kRiderLift = 3.5f;
// m/s the rider comes off what the bike hit.
constexpr float kRiderBounce = 3;
// Degrees a second the rider tumbles in the air; on the ground the tumble and slide die quickly.
constexpr float kRiderTumble = 540;
constexpr float kRiderGroundGrip = 4;
// The rider tumbles about a point this far above its origin (its middle, seated), which comes to
// rest this high over the road.
constexpr float kRiderMiddle = 1.0f;
constexpr float kRiderRest = 0.3f;
// A stood-up bike is put this far back from what it hit.
constexpr float kStandBack = 1.2f;
// The camera's shake: metres at its start, seconds it lasts, and its wobble per second.
constexpr float kShakeSize = 0.35f;
constexpr float kShakeTime = 0.5f;
constexpr float kShakeRate = 31;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

/// The flat direction of `v`, or `fallback` when it has none.
Vec3 flatDirection(Vec3 v, Vec3 fallback) {
    const Vec3 f = engine::normalize(flat(v));
    return engine::length(f) > 0 ? f : fallback;
}

} // namespace

BikeController* BikeCrash::bike() const {
    return getComponent<BikeController>();
}

void BikeCrash::Crash() {
    if (BikeController* b = bike(); b && !b->crashed) goDown(*b);
}

void BikeCrash::Recover() {
    if (BikeController* b = bike(); b && b->crashed) standUp(*b);
}

void BikeCrash::onCollisionEnter(const engine::Collision&) {
    // A blow is what one collision does in the moment after it: touching again while pushing on
    // into a wall does not stretch that moment.
    if (m_blowLeft <= 0) m_blowLeft = impactWindow;
}

bool BikeCrash::judge(BikeController& b, bool grounded, Vec3 groundNormal, float step) {
    engine::Rigidbody* rb = b.rigidbody();
    if (!rb) return false;
    if (b.crashed) {
        m_downLeft -= step;
        if (m_downLeft > 0) {
            // Lying down, it scrapes along until it stops.
            const Vec3 v = rb->velocity();
            const Vec3 slide = flat(v);
            const float s = engine::length(slide);
            const float left = std::max(0.0f, s - kSlideDeceleration * step);
            rb->setVelocity(Vec3{0, v.y, 0} + (s > 0 ? slide * (left / s) : Vec3{}));
            const float fall =
                std::clamp(1 - m_downLeft / std::max(downTime, 1e-3f), 0.0f, 1.0f) * downTime / kFallTime;
            const Quat upright = Quat::lookRotation(m_downHeading, Vec3::up());
            const float side =
                engine::dot(m_pushedBack, engine::cross(Vec3::up(), m_downHeading)) > 0 ? -1.0f : 1.0f;
            const Quat lying = upright * Quat::euler({0, 0, side * 80});
            rb->setAngularVelocity({});
            rb->moveRotation(engine::slerp(upright, lying, std::min(fall, 1.0f)));
            return true;
        }
        standUp(b);
        return false;
    }

    // The blow: how much the steps since a collision began changed the body's velocity.
    const Vec3 v = rb->velocity();
    if (m_haveLast && m_blowLeft > 0) {
        // A collision may be heard only after the step that met it was judged (the tyres, not
        // the controller, slow a bike riding on them): a blow is summed from the velocity before
        // that step, so the moment of impact is always in it.
        m_blow = m_blowing ? m_blow + flat(v - m_last) : flat(v - m_beforeBlow);
        m_blowing = true;
        m_blowLeft -= step;
    } else {
        m_blow = {};
        m_blowing = false;
        m_beforeBlow = m_haveLast ? m_last : v;
    }
    m_last = v;
    m_haveLast = true;
    std::string why;
    if (engine::length(m_blow) > impactSpeed)
        why = engine::format::number(engine::length(m_blow) * 3.6f, "0") + " km/h lost in a blow";
    if (grounded && !m_wasGrounded && engine::length(groundNormal) > 0) {
        const float tilt =
            std::acos(std::clamp(engine::dot(b.object().up(), groundNormal), -1.0f, 1.0f)) * engine::kRad2Deg;
        if (tilt > landingTilt) why = "landed " + engine::format::number(tilt, "0") + " degrees over";
    }
    m_wasGrounded = grounded;
    if (why.empty()) return false;
    engine::log::info(b.object().name + " crashed: " + why);
    goDown(b);
    return true;
}

void BikeCrash::forget() {
    m_haveLast = false;
    m_blow = {};
    m_blowLeft = 0;
    m_wasGrounded = true;
    if (BikeController* b = bike(); b && b->crashed) {
        b->crashed = false;
        m_downLeft = 0;
    }
    seatRider();
}

void BikeCrash::goDown(BikeController& b) {
    const engine::SceneObject& o = b.object();
    const Vec3 heading = flatDirection(o.forward(), Vec3::forward());
    ++b.crashCount;
    b.crashed = true;
    m_downLeft = downTime;
    m_downAt = o.position();
    m_downHeading = flatDirection(m_beforeBlow, heading);
    // What was hit pushed the bike away from it; with no blow (a bad landing) nothing is in the way.
    m_pushedBack = engine::length(m_blow) > 0.5f ? engine::normalize(m_blow) : Vec3{};
    m_blow = {};
    m_haveLast = false;
    if (engine::ParticleSystem* p = sparks.get()) p->emit(std::max(p->burst, 1));
    if (engine::ParticleSystem* p = dust.get()) p->emit(std::max(p->burst, 1));
    if (engine::AudioSource* s = sound.get()) s->play();
    if (vibrateMilliseconds > 0) engine::haptics::vibrate(vibrateMilliseconds);
    // The rider flies on, but not into what stopped the bike: only along it, and off it.
    Vec3 carry = m_beforeBlow;
    if (engine::length(m_pushedBack) > 0)
        carry = carry - m_pushedBack * engine::dot(carry, m_pushedBack) + m_pushedBack * kRiderBounce;
    throwRider(carry * kRiderCarry);
}

CrashPose BikeCrash::restingPose(const BikeController& b) const {
    // Turned along what it hit (round to its right when it hit it head on), a step back from it.
    Vec3 heading = m_downHeading;
    Vec3 at = m_downAt;
    if (engine::length(m_pushedBack) > 0) {
        at += m_pushedBack * kStandBack;
        const Vec3 along = heading - m_pushedBack * engine::dot(heading, m_pushedBack);
        heading = engine::length(along) > 0.3f ? engine::normalize(along)
                                               : engine::normalize(engine::cross(Vec3::up(), m_pushedBack));
    }
    if (auto* physics = world().system<engine::PhysicsWorld>()) {
        engine::RaycastFilter filter;
        filter.ignore = &b.object();
        if (auto hit = physics->raycast(at + Vec3::up() * 3, -Vec3::up(), 20, filter)) at = hit->point;
    }
    return {at, Quat::lookRotation(heading, Vec3::up())};
}

void placeBike(BikeController& bike, const CrashPose& pose) {
    engine::SceneObject& o = bike.object();
    o.setPosition(pose.position);
    o.setRotation(pose.rotation);
    if (engine::Rigidbody* rb = bike.rigidbody()) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
        rb->movePosition(pose.position);
        rb->moveRotation(pose.rotation);
    }
}

void BikeCrash::standUp(BikeController& b) {
    b.crashed = false;
    m_downLeft = 0;
    const CrashPose suggested = restingPose(b);
    std::optional<CrashPose> pose = placeAfterCrash ? placeAfterCrash(b, suggested) : std::nullopt;
    auto* driver = getComponent<vehicle::WaypointDriver>();
    if (!pose && driver)
        driver->ResetToRoute(); // a computer rider goes back on its route and rides on
    else
        placeBike(b, pose ? *pose : suggested);
    forget();
}

void BikeCrash::throwRider(Vec3 velocity) {
    engine::SceneObject* r = rider.get();
    if (!r || m_riderThrown) return;
    m_riderSeat = r->localPosition();
    m_riderSeatRotation = r->localRotation();
    m_riderVelocity = velocity + Vec3::up() * kRiderLift;
    const Vec3 axis = engine::cross(Vec3::up(), flatDirection(velocity, m_downHeading));
    m_riderSpin = axis * kRiderTumble;
    m_riderWorldRotation = r->rotation();
    m_riderWorld = r->position() + m_riderWorldRotation * Vec3{0, kRiderMiddle, 0};
    m_riderThrown = true;
}

void BikeCrash::seatRider() {
    engine::SceneObject* r = rider.get();
    if (!r || !m_riderThrown) return;
    r->setLocalPosition(m_riderSeat);
    r->setLocalRotation(m_riderSeatRotation);
    m_riderThrown = false;
}

void BikeCrash::lateUpdate() {
    engine::SceneObject* r = rider.get();
    if (!r || !m_riderThrown) return;
    // The rider flies free of the bike: its own path in the world, whatever the bike does under it.
    const float dt = engine::time().deltaTime;
    m_riderVelocity.y -= 9.81f * dt;
    Vec3 move = m_riderVelocity * dt;
    if (auto* physics = world().system<engine::PhysicsWorld>(); physics && engine::length(flat(move)) > 0) {
        // A wall in the way stops the flight across it.
        engine::RaycastFilter filter;
        filter.ignore = &object();
        const Vec3 across = flat(move);
        if (physics->raycast(m_riderWorld, engine::normalize(across), engine::length(across) + 0.3f,
                             filter)) {
            move = Vec3{0, move.y, 0};
            m_riderVelocity = Vec3{0, m_riderVelocity.y, 0};
        }
    }
    m_riderWorld += move;
    const float floor = m_downAt.y + kRiderRest;
    if (m_riderWorld.y <= floor) {
        m_riderWorld.y = floor;
        const float keep = std::exp(-kRiderGroundGrip * dt);
        m_riderVelocity = flat(m_riderVelocity) * keep;
        m_riderSpin = m_riderSpin * keep;
    }
    const float spin = engine::length(m_riderSpin);
    if (spin > 1e-3f)
        m_riderWorldRotation = Quat::angleAxis(spin * dt, m_riderSpin * (1 / spin)) * m_riderWorldRotation;
    r->setRotation(m_riderWorldRotation);
    r->setPosition(m_riderWorld - m_riderWorldRotation * Vec3{0, kRiderMiddle, 0});
}

void BikeCrash::describe(engine::TypeBuilder<BikeCrash>& t) {
    t.field("impactSpeed", &BikeCrash::impactSpeed)
        .field("impactWindow", &BikeCrash::impactWindow)
        .field("landingTilt", &BikeCrash::landingTilt)
        .field("downTime", &BikeCrash::downTime)
        .field("sparks", &BikeCrash::sparks)
        .field("dust", &BikeCrash::dust)
        .field("sound", &BikeCrash::sound)
        .field("rider", &BikeCrash::rider)
        .field("vibrateMilliseconds", &BikeCrash::vibrateMilliseconds)
        .op("Crash", &BikeCrash::Crash)
        .op("Recover", &BikeCrash::Recover);
}

Vec3 CrashShake::offset(const BikeController* b, float dt) {
    if (b != m_bike) {
        m_bike = b;
        m_seen = b ? b->crashCount : 0;
        m_left = 0;
    }
    if (!b) return {};
    if (b->crashCount != m_seen) {
        m_seen = b->crashCount;
        m_left = kShakeTime;
    }
    if (m_left <= 0) return {};
    m_left = std::max(0.0f, m_left - dt);
    m_phase += dt * kShakeRate;
    const float size = kShakeSize * m_left / kShakeTime;
    return Vec3{std::sin(m_phase), std::sin(m_phase * 1.37f + 1), std::sin(m_phase * 0.71f + 2)} * size;
}

} // namespace kits::bike
