// The bike controller's step. Each physics step it feels the ground with two rays, then sets the
// body's velocity (drive, brakes, grip, suspension) and its spin (steering, staying upright)
// directly, so a ride is the same every run and the bike cannot be knocked onto its side.
#include "kits/bike/bike_controller.h"

#include "engine/core/haptics.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

using engine::Quat;
using engine::Vec3;

namespace {

// The drive pulls fully up to this share of the top speed, then fades to nothing at the top.
constexpr float kFullPullShare = 0.75f;
// Below this speed (m/s) a tyre cannot slide: a bike held on its brakes at rest is not skidding.
constexpr float kSlideMinSpeed = 1.5f;
// Seconds for the body to right itself: quick on the ground, gentle in the air so jumps fly.
constexpr float kGroundSettle = 0.08f;
// A hard landing is felt in the hand, where the device can buzz.
constexpr int kLandingBuzzMs = 40;
constexpr float kAirSettle = 0.5f;
// The suspension never pushes harder than this (m/s²), so a hard landing cannot fling the bike.
constexpr float kMaxSpringAcceleration = 150;
// How quickly the visual lean and its release follow the steering, per second.
constexpr float kLeanResponse = 6;

float approach(float value, float target, float maxDelta) {
    if (value < target) return std::min(value + maxDelta, target);
    return std::max(value - maxDelta, target);
}

Vec3 horizontal(Vec3 v) {
    return {v.x, 0, v.z};
}

/// Which way the bike points across the ground (read off its up axis while it points straight up).
Vec3 headingOf(const engine::SceneObject& o) {
    Vec3 h = engine::normalize(horizontal(o.forward()));
    return engine::length(h) > 0 ? h : engine::normalize(horizontal(-o.up()));
}

/// The spin (rad/s, world axes) that turns `from` into `to` in `seconds`.
Vec3 spinTowards(Quat from, Quat to, float seconds) {
    Quat d = to * from.inverse();
    if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
    Vec3 axis{d.x, d.y, d.z};
    float s = engine::length(axis);
    if (s < 1e-7f) return {};
    float angle = 2 * std::atan2(s, d.w);
    return axis * (angle / s / seconds);
}

} // namespace

engine::Rigidbody* BikeController::rigidbody() const {
    if (engine::Rigidbody* rb = body.get()) return rb;
    return getComponent<engine::Rigidbody>();
}

float BikeController::turnRate(float metresPerSecond) const {
    // A bike cannot turn on the spot, and at speed it carves wide arcs rather than pivoting.
    const float v = std::fabs(metresPerSecond);
    const float top = std::max(topSpeed / 3.6f, 0.1f);
    const float rolling = std::clamp(v / 3.0f, 0.0f, 1.0f);
    const float calm = engine::lerp(1.0f, 0.4f, std::clamp(v / top, 0.0f, 1.0f));
    return handling * rolling * calm;
}

bool BikeController::drivable() const {
    const engine::Rigidbody* rb = rigidbody();
    return activeControl && rb && !rb->isKinematic && rb->isActiveAndEnabled();
}

float BikeController::maxBraking() const {
    const engine::Rigidbody* rb = rigidbody();
    return brakingForce / std::max(rb ? rb->mass : 1.0f, 1e-3f);
}

void BikeController::applyControls(const vehicle::DriveControls& c) {
    steering = c.steering;
    acceleration = c.throttle;
    gearShift = c.reverse;
    brake = c.handBrake;
}

void BikeController::onCreate() {
    if (!body) body = getComponent<engine::Rigidbody>();
    if (!leanBody) leanBody = object().findChild("Body");
    wheels().resize(2);
}

void BikeController::onStart() {
    // Fields may be set in code after creation; by the first step they are final.
    onCreate();
    if (engine::SceneObject* o = leanBody.get()) m_leanBase = o->localRotation();
    if (engine::SceneObject* o = frontWheel.get()) m_frontBase = o->localRotation();
    if (engine::SceneObject* o = rearWheel.get()) m_rearBase = o->localRotation();
    if (engine::SceneObject* o = frontWheel.get()) m_frontBasePosition = o->localPosition();
    if (engine::SceneObject* o = rearWheel.get()) m_rearBasePosition = o->localPosition();
}

BikeController::Ground BikeController::probeGround() const {
    Ground g;
    auto* physics = world().system<engine::PhysicsWorld>();
    if (!physics) return g;
    const engine::SceneObject& o = object();
    const Vec3 up = o.up();
    const Vec3 forward = o.forward();
    const Vec3 base = o.position() + up * rayHeight;
    const float reach = rayHeight + suspensionTravel;
    engine::RaycastFilter filter;
    filter.ignore = &o;

    float total = 0;
    int hits = 0;
    Vec3 normals;
    auto probe = [&](float along, bool& hit, Vec3& point, Vec3& normal, float& distance) {
        auto h = physics->raycast(base + forward * along, -up, reach, filter);
        if (!h) return;
        hit = true;
        point = h->point;
        normal = h->normal;
        distance = h->distance;
        normals += h->normal;
        total += h->distance;
        ++hits;
    };
    probe(wheelBase * 0.5f, g.hitFront, g.pointFront, g.normalFront, g.distanceFront);
    probe(-wheelBase * 0.5f, g.hitRear, g.pointRear, g.normalRear, g.distanceRear);
    if (hits > 0) {
        g.distance = total / static_cast<float>(hits);
        g.normal = engine::normalize(normals);
    }
    return g;
}

void BikeController::fixedUpdate() {
    engine::Rigidbody* rb = rigidbody();
    if (!rb || !rb->isActiveAndEnabled()) return;
    if (rb->isKinematic) {
        // Frozen by the game: no drive, no spin, nothing to report.
        speed = 0;
        forwardSpeed = 0;
        grounded = false;
        m_yawRate = 0;
        m_driveAccel = m_brakeDecel = m_sideDecel = m_impactSpeed = 0;
        measure(Ground{}, world().time().fixedDeltaTime);
        reportWheels();
        return;
    }
    const float step = world().time().fixedDeltaTime;
    const Ground ground = probeGround();
    grounded = ground.hitFront || ground.hitRear;
    drive(*rb, ground, step);
    hold(*rb);
    measure(ground, step);
    reportWheels();
}

void BikeController::measure(const Ground& ground, float step) {
    const bool control = activeControl;
    const float throttle = control ? std::clamp(acceleration, -1.0f, 1.0f) : 0.0f;
    const bool moving = std::fabs(forwardSpeed) > kSlideMinSpeed;
    accelInput = (brake || throttle <= 0) ? 0.0f : (gearShift ? -throttle : throttle);
    if (brake)
        brakeInput = 1;
    else if (!control)
        brakeInput = moving ? 1.0f : 0.0f; // hands off, it brakes itself to a stop
    else
        brakeInput = std::max(-throttle, 0.0f);
    steerAngle = control ? std::clamp(steering, -1.0f, 1.0f) * maxSteerAngle : 0.0f;

    // Tyre demand as a share of the grip: braking on both wheels (the hand brake on the rear
    // alone, so twice as hard), the drive on the rear, and on both what holds the bike in its
    // turn (the grip taking out the sideways speed the turn builds). The engine is geared never
    // to spin the rear: its share stays under the limit.
    const float budget = std::max(tyreGrip, 0.1f);
    const float braking = moving ? m_brakeDecel / budget : 0.0f;
    const float driving = std::min(m_driveAccel / budget, 0.9f * slipLimit);
    const float lateral = moving ? m_sideDecel / budget : 0.0f;
    const engine::SceneObject& o = object();
    const Vec3 hub = o.position();
    auto& ws = wheels();
    ws.resize(2);
    ws[0].object = frontWheel;
    ws[1].object = rearWheel;
    for (int k = 0; k < 2; ++k) {
        vehicle::WheelState& w = ws[static_cast<std::size_t>(k)];
        const bool front = k == 0;
        const bool hit = front ? ground.hitFront : ground.hitRear;
        const bool landed = hit && !w.grounded;
        w.grounded = hit;
        if (hit) {
            w.contactPoint = front ? ground.pointFront : ground.pointRear;
            w.contactNormal = front ? ground.normalFront : ground.normalRear;
            w.travel = rayHeight + suspensionTravel - (front ? ground.distanceFront : ground.distanceRear);
        } else {
            w.contactPoint = hub + o.forward() * (wheelBase * (front ? 0.5f : -0.5f));
            w.contactNormal = o.up();
            w.travel = 0;
        }
        float along = m_handBraking ? (front ? 0.0f : -2 * braking) : -braking;
        if (!front) along += driving;
        float& scrub = m_landingLeft[k];
        if (landed && m_impactSpeed > landingSpeed) {
            if (scrub <= 0) engine::haptics::vibrate(kLandingBuzzMs);
            scrub = landingSlide;
        }
        if (scrub > 0) {
            scrub -= step;
            if (moving) along = -std::max(std::fabs(along), slipLimit);
        }
        w.forwardSlip = hit ? along : 0.0f;
        w.sidewaysSlip = hit ? lateral : 0.0f;
    }
}

void BikeController::followSuspension() {
    // The wheels sit where they were authored with the bike at rest: the spring carries the bike's
    // weight at the rays' rest length, the middle of the travel.
    const float rest = suspensionTravel;
    auto& ws = wheels();
    for (std::size_t i = 0; i < ws.size() && i < 2; ++i) {
        engine::SceneObject* wheelObject = (i == 0 ? frontWheel : rearWheel).get();
        if (!wheelObject) continue;
        const float offset = std::clamp(ws[i].travel - rest, -suspensionTravel, suspensionTravel);
        const Vec3 base = i == 0 ? m_frontBasePosition : m_rearBasePosition;
        wheelObject->setLocalPosition(base + Vec3{0, offset, 0});
    }
}

void BikeController::drive(engine::Rigidbody& rb, const Ground& ground, float step) {
    const engine::SceneObject& o = object();
    const Vec3 heading = headingOf(o);
    const Vec3 v = rb.velocity();
    forwardSpeed = engine::dot(v, o.forward());
    speed = engine::length(v) * 3.6f;
    m_driveAccel = m_brakeDecel = m_sideDecel = m_impactSpeed = 0;
    m_handBraking = false;
    if (!grounded) return; // in the air only gravity acts

    // The frame of the road under the wheels: forward up or down the slope, upright across it.
    Vec3 f;
    if (ground.hitFront && ground.hitRear) {
        Vec3 d = ground.pointFront - ground.pointRear;
        f = engine::normalize(heading * engine::dot(d, heading) + Vec3::up() * d.y);
    } else {
        f = engine::normalize(heading - ground.normal * engine::dot(heading, ground.normal));
    }
    if (engine::length(f) == 0) f = heading;
    const Vec3 r = engine::normalize(engine::cross(Vec3::up(), f));
    const Vec3 u = engine::cross(f, r);

    float vf = engine::dot(v, f);
    float vr = engine::dot(v, r);
    float vu = engine::dot(v, u);
    m_impactSpeed = std::max(-vu, 0.0f);
    const float vf0 = vf;

    const float throttle = activeControl ? std::clamp(acceleration, -1.0f, 1.0f) : 0.0f;
    const float mass = std::max(rb.mass, 1e-3f);
    const float pull = accelerationForce / mass;
    const float stop = brakingForce / mass;
    const float top = std::max(topSpeed / 3.6f, 0.0f);
    const float back = std::max(reverseSpeed / 3.6f, 0.0f);

    if (brake || !activeControl) {
        vf = approach(vf, 0, stop * step);
        m_handBraking = brake;
        m_brakeDecel = std::fabs(vf - vf0) / step;
    } else if (throttle > 0) {
        const float dir = gearShift ? -1.0f : 1.0f;
        const float limit = gearShift ? back : top;
        const float share = limit > 0 ? vf * dir / limit : 1.0f;
        float taper = 1;
        if (share > kFullPullShare) taper = std::max(0.0f, (1 - share) / (1 - kFullPullShare));
        vf += dir * pull * throttle * taper * step;
        m_driveAccel = pull * throttle * taper;
    } else if (throttle < 0) {
        vf = approach(vf, 0, stop * -throttle * step);
        m_brakeDecel = std::fabs(vf - vf0) / step;
    } else {
        vf = approach(vf, 0, coastDeceleration * step);
    }
    // Never faster than the gearing allows, even downhill: the engine holds the bike back.
    if (vf > top) vf = std::max(top, vf - stop * step);
    if (vf < -back) vf = std::min(-back, vf + stop * step);

    const float vr0 = vr;
    vr *= std::exp(-grip * step);
    m_sideDecel = (vr0 - vr) / step;

    // Suspension: holds the rays at their rest length; it only ever pushes.
    const float rest = rayHeight;
    const float compression = rest - ground.distance;
    const engine::PhysicsWorld* physics = world().system<engine::PhysicsWorld>();
    const Vec3 gravity = physics ? physics->gravity() : Vec3{0, -9.81f, 0};
    const float carry = rb.useGravity ? -engine::dot(gravity, u) : 0.0f;
    const float k = suspensionStiffness;
    float push = carry + k * k * compression - 2 * suspensionDamping * k * vu;
    push = std::clamp(push, 0.0f, kMaxSpringAcceleration);
    vu += push * step;

    rb.setVelocity(f * vf + r * vr + u * vu);
    m_groundForward = f;
}

void BikeController::hold(engine::Rigidbody& rb) {
    const engine::SceneObject& o = object();
    const Vec3 heading = headingOf(o);
    const Quat now = o.rotation();

    Quat target;
    float settle;
    Vec3 yawAxis = Vec3::up();
    if (grounded) {
        target = Quat::lookRotation(m_groundForward, Vec3::up());
        yawAxis = target * Vec3::up();
        settle = kGroundSettle;
    } else {
        target = Quat::lookRotation(heading, Vec3::up());
        settle = kAirSettle;
    }
    Vec3 spin = spinTowards(now, target, settle);

    const float steer = activeControl ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    m_yawRate = 0;
    if (grounded) {
        const float vf = forwardSpeed;
        m_yawRate = steer * turnRate(vf) * (vf < 0 ? -1.0f : 1.0f);
    }
    spin += yawAxis * (m_yawRate * engine::kDeg2Rad);
    rb.setAngularVelocity(spin);
}

void BikeController::update() {
    const float dt = engine::time().deltaTime;
    engine::Rigidbody* rb = rigidbody();
    if (rb && !rb->isKinematic && rb->isActiveAndEnabled()) {
        const Vec3 v = rb->velocity();
        speed = engine::length(v) * 3.6f;
        forwardSpeed = engine::dot(v, object().forward());
    }
    updateRevs(std::fabs(forwardSpeed) / std::max(topSpeed / 3.6f, 0.1f), std::fabs(accelInput), dt);
    if (wheelsFollowSuspension) followSuspension();

    // The look: the rider leans into the turn, more as the speed builds.
    const float top = std::max(topSpeed / 3.6f, 0.1f);
    const float steer = activeControl ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    const float pace = std::clamp(std::fabs(forwardSpeed) / (0.4f * top), 0.0f, 1.0f);
    const float wanted = grounded ? -steer * leanAngle * pace : 0.0f;
    m_lean += (wanted - m_lean) * (1 - std::exp(-kLeanResponse * dt));
    if (engine::SceneObject* lean = leanBody.get())
        lean->setLocalRotation(m_leanBase * Quat::euler({0, 0, m_lean}));

    if (wheelRadius > 0) {
        m_wheelSpin = std::fmod(m_wheelSpin + forwardSpeed / wheelRadius * engine::kRad2Deg * dt, 360.0f);
        // Spun about the parent's axle (its X axis), after whatever laid the wheel mesh on its side.
        const Quat spin = Quat::euler({m_wheelSpin, 0, 0});
        if (engine::SceneObject* w = frontWheel.get()) w->setLocalRotation(spin * m_frontBase);
        if (engine::SceneObject* w = rearWheel.get()) w->setLocalRotation(spin * m_rearBase);
    }
}

void BikeController::describe(engine::TypeBuilder<BikeController>& t) {
    t.field("acceleration", &BikeController::acceleration)
        .field("steering", &BikeController::steering)
        .field("gearShift", &BikeController::gearShift)
        .field("brake", &BikeController::brake)
        .field("activeControl", &BikeController::activeControl)
        .field("speed", &BikeController::speed)
        .field("forwardSpeed", &BikeController::forwardSpeed)
        .field("grounded", &BikeController::grounded)
        .field("body", &BikeController::body)
        .field("leanBody", &BikeController::leanBody)
        .field("frontWheel", &BikeController::frontWheel)
        .field("rearWheel", &BikeController::rearWheel)
        .field("wheelRadius", &BikeController::wheelRadius)
        .field("topSpeed", &BikeController::topSpeed)
        .field("reverseSpeed", &BikeController::reverseSpeed)
        .field("accelerationForce", &BikeController::accelerationForce)
        .field("brakingForce", &BikeController::brakingForce)
        .field("handling", &BikeController::handling)
        .field("leanAngle", &BikeController::leanAngle)
        .field("coastDeceleration", &BikeController::coastDeceleration)
        .field("grip", &BikeController::grip)
        .field("wheelBase", &BikeController::wheelBase)
        .field("rayHeight", &BikeController::rayHeight)
        .field("suspensionTravel", &BikeController::suspensionTravel)
        .field("suspensionStiffness", &BikeController::suspensionStiffness)
        .field("suspensionDamping", &BikeController::suspensionDamping)
        .field("maxSteerAngle", &BikeController::maxSteerAngle)
        .field("tyreGrip", &BikeController::tyreGrip)
        .field("landingSpeed", &BikeController::landingSpeed)
        .field("landingSlide", &BikeController::landingSlide)
        .field("wheelsFollowSuspension", &BikeController::wheelsFollowSuspension);
}

} // namespace kits::bike
