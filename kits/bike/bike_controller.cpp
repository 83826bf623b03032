// The bike controller's step. Each physics step it sets the tyres' torques and steering from the
// inputs and the bike's record, and gives the body the rider's balance; the wheel colliders then
// push, drive, brake and grip within what each tyre holds, so nothing here sets a velocity.
#include "kits/bike/bike_controller.h"

#include "engine/core/haptics.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "kits/bike/bike_crash.h"

#include <algorithm>
#include <cmath>

namespace kits::bike {

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kG = 9.81f;
constexpr float kAirDensity = 1.2f;
// Below this speed (m/s) a tyre does not report a sideways slide: a bike standing still is not
// drifting.
constexpr float kSlideMinSpeed = 1.5f;
// A tyre that only brushes the road (the rear lifting as the brake is let go, a wheel landing)
// carries under this share of the bike's weight: it has next to no grip to spend, so whatever
// it is asked for it neither slides nor marks the road.
constexpr float kLightestLoad = 0.05f;
// The rider's balance: how stiffly the body is held upright (rad/s), and, in the air, how softly
// it levels out along its heading so jumps fly.
constexpr float kBalance = 20;
constexpr float kAirLevel = 2.5f;
// In the air the steering throws the bike over to its side, towards this many degrees at full
// steering, as stiffly as this (rad/s): a tap leans it a little, held through a long jump it goes
// past what a landing survives.
constexpr float kAirThrow = 80;
constexpr float kAirThrowRate = 4;
// Degrees the body pitches freely on its springs before the rider holds it.
constexpr float kPitchFree = 5;
// A landing falling faster than this (m/s) is felt in the hand, where the device can buzz.
constexpr float kHardLanding = 4;
constexpr int kLandingBuzzMs = 40;
// How quickly the shown lean follows the turn, per second.
constexpr float kLeanResponse = 6;
// The engine's torque over the revs of a gear: full at mid revs, a little less at either end.
constexpr float kTorqueDip = 0.15f;
// The rev limiter cuts in over the last share of the top speed.
constexpr float kLimiterShare = 0.04f;
// The steering always keeps at least this share of the tyres' cornering grip (a grip share of its
// longitudinal use).
constexpr float kMostSpent = 0.9f;
// The yaw the body may run from the front wheel's arc before the rider catches it (a share of the
// arc's, at least the floor in rad/s), and how quickly the excess is caught, per second.
constexpr float kYawSlack = 0.25f;
constexpr float kYawFloor = 0.15f;
constexpr float kYawCatch = 10;
// Past this share of the rear's grip spent cornering, traction control holds the drive within
// this share of what is left.
constexpr float kTractionSide = 0.2f;
constexpr float kTractionShare = 0.9f;
// The front brake builds to full in 1 / this seconds.
constexpr float kBrakeRise = 5;
// The throttle opens fully in 1 / this seconds.
constexpr float kThrottleRise = 4;
// Reverse pulls with this share of first gear.
constexpr float kReversePull = 0.3f;

/// The angle (radians) turning `from` onto `to` about `axis`, signed.
float angleAbout(Vec3 from, Vec3 to, Vec3 axis) {
    return std::atan2(engine::dot(engine::cross(from, to), axis), engine::dot(from, to));
}

} // namespace

engine::Rigidbody* BikeController::rigidbody() const {
    if (engine::Rigidbody* rb = body.get()) return rb;
    return getComponent<engine::Rigidbody>();
}

float BikeController::wheelBase() const {
    const engine::WheelCollider* f = frontTyre.get();
    const engine::WheelCollider* r = rearTyre.get();
    if (!f || !r) return 1.4f;
    const engine::SceneObject& o = object();
    const Vec3 a = o.inverseTransformPoint(f->object().transformPoint(f->center));
    const Vec3 b = o.inverseTransformPoint(r->object().transformPoint(r->center));
    return std::max(std::fabs(a.z - b.z), 0.2f);
}

float BikeController::steerLimit(float metresPerSecond) const {
    // At speed the wheel turns only as far as the tyres can hold the arc it asks for.
    const float v = std::fabs(metresPerSecond);
    const float most = std::tan(std::clamp(maxSteerAngle, 0.0f, 60.0f) * engine::kDeg2Rad);
    const float holds = std::max(cornering, 0.0f) * std::max(grip, 0.0f) * kG;
    const float wanted = v > 0.1f ? wheelBase() * holds / (v * v) : most;
    return std::atan(std::min(most, wanted)) * engine::kRad2Deg;
}

float BikeController::turnRate(float metresPerSecond) const {
    // A bike turns about its rear contact: yaw rate = v tan(steer) / wheel base. It cannot turn
    // on the spot, and at speed it carves wide arcs rather than pivoting.
    const float v = std::fabs(metresPerSecond);
    return v * std::tan(steerLimit(v) * engine::kDeg2Rad) / wheelBase() * engine::kRad2Deg;
}

float BikeController::driveForce(float metresPerSecond) const {
    // Every gear pulls the engine's power at its top: first gear many times harder than top, so
    // full throttle from rest asks the rear tyre for more than it holds.
    const float top = std::max(topSpeed / 3.6f, 0.1f);
    const float gearsUsed = static_cast<float>(std::max(gears, 1));
    const float share = std::max(metresPerSecond, 0.0f) / top;
    const float inGear = std::clamp(static_cast<float>(gear), 1.0f, gearsUsed);
    const float revs = std::clamp(share * gearsUsed - (inGear - 1), 0.0f, 1.0f);
    const float torque = 1 - kTorqueDip + kTorqueDip * std::sin(engine::kPi * revs);
    float force = std::max(power, 0.0f) * 1000 / top * (gearsUsed / inGear) * torque;
    if (share > 1 - kLimiterShare) force *= std::clamp((1 - share) / kLimiterShare, 0.0f, 1.0f);
    return force;
}

bool BikeController::drivable() const {
    const engine::Rigidbody* rb = rigidbody();
    return m_valid && activeControl && rb && !rb->isKinematic && rb->isActiveAndEnabled();
}

float BikeController::maxBraking() const {
    // What the brakes give, up to what the tyres hold.
    const engine::Rigidbody* rb = rigidbody();
    const float mass = std::max(rb ? rb->mass : 1.0f, 1e-3f);
    const engine::WheelCollider* f = frontTyre.get();
    const float radius = f ? std::max(f->radius, 0.05f) : 0.33f;
    const float brakes = std::max(brakeTorque, 0.0f) * (1 + std::max(rearBrakeShare, 0.0f)) / radius / mass;
    return std::min(brakes, tyreGrip());
}

float BikeController::tyreGrip() const {
    return std::max(grip, 0.0f) * kG;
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
    if (!frontTyre || !rearTyre) {
        // Left empty: the wheel colliders under the bike, the foremost the front.
        std::vector<engine::WheelCollider*> found = object().getComponentsInChildren<engine::WheelCollider>();
        auto along = [&](const engine::WheelCollider* t) {
            return object().inverseTransformPoint(t->object().transformPoint(t->center)).z;
        };
        std::sort(found.begin(), found.end(), [&](auto* a, auto* b) { return along(a) > along(b); });
        if (found.size() >= 2) {
            if (!frontTyre) frontTyre = found.front();
            if (!rearTyre) rearTyre = found.back();
        }
    }
    wheels().resize(2);
}

void BikeController::copyRecord(const BikeController& other) {
    topSpeed = other.topSpeed;
    reverseSpeed = other.reverseSpeed;
    power = other.power;
    brakeTorque = other.brakeTorque;
    rearBrakeShare = other.rearBrakeShare;
    handBrakeTorque = other.handBrakeTorque;
    grip = other.grip;
    cornering = other.cornering;
    maxSteerAngle = other.maxSteerAngle;
    maxLean = other.maxLean;
    dragArea = other.dragArea;
    engineBraking = other.engineBraking;
    suspensionSag = other.suspensionSag;
    suspensionDamping = other.suspensionDamping;
    const engine::Rigidbody* from = other.rigidbody();
    if (engine::Rigidbody* rb = rigidbody(); rb && from) rb->mass = from->mass;
}

bool BikeController::validate() {
    if (m_checked) return m_valid;
    m_checked = true;
    const engine::Rigidbody* rb = rigidbody();
    const char* field = nullptr;
    if (rb && !(rb->mass > 0))
        field = "mass";
    else if (!(power > 0))
        field = "power";
    else if (!(brakeTorque > 0))
        field = "brakeTorque";
    else if (!(grip > 0))
        field = "grip";
    else if (!frontTyre)
        field = "frontTyre";
    else if (!rearTyre)
        field = "rearTyre";
    if (field) {
        const bool part = field[0] == 'f' || field[0] == 'r';
        engine::log::error("bike " + object().name + ": " + field +
                           (part ? " has no wheel collider" : " must be more than 0") +
                           "; the bike is not ridden");
        m_valid = false;
    }
    return m_valid;
}

void BikeController::onEnable() {
    // A refused bike stays out of the ride, however often the game brings it out.
    if (m_checked && !m_valid) object().setActive(false);
}

void BikeController::onStart() {
    // Fields may be set in code after creation; by the first step they are final.
    onCreate();
    if (!validate()) {
        object().setActive(false);
        return;
    }
    m_crash = getComponent<BikeCrash>();
    if (engine::SceneObject* o = leanBody.get()) m_leanBase = o->localRotation();
    if (engine::SceneObject* o = frontWheel.get()) m_frontBase = o->localRotation();
    if (engine::SceneObject* o = rearWheel.get()) m_rearBase = o->localRotation();
    if (engine::SceneObject* o = frontWheel.get()) m_frontBasePosition = o->localPosition();
    if (engine::SceneObject* o = rearWheel.get()) m_rearBasePosition = o->localPosition();
}

void BikeController::fitTyres(const engine::Rigidbody& rb) {
    // Each spring carries half the bike at its sag; the grip of both is the bike's. The sideways
    // grip acts at the height of the centre of mass, where the leaning rider balances it.
    // Where nothing pulls the bike down, the springs are all but slack, so it floats rather than
    // being thrown off the road.
    const float share = std::max(rb.mass, 1e-3f) * 0.5f;
    const float weight = rb.useGravity ? kG : 0.05f * kG;
    const float spring = share * weight / std::max(suspensionSag, 0.01f);
    const float damper = 2 * std::max(suspensionDamping, 0.0f) * std::sqrt(spring * share);
    const float height = rb.centerOfMass().y;
    for (engine::WheelCollider* t : {frontTyre.get(), rearTyre.get()}) {
        if (!t) continue;
        t->spring = spring;
        t->damper = damper;
        t->forwardFriction = grip;
        t->sidewaysFriction = grip;
        t->forceAppPointDistance = std::max(height - (t->center.y - t->radius - t->suspensionDistance), 0.0f);
    }
}

void BikeController::fixedUpdate() {
    engine::Rigidbody* rb = rigidbody();
    if (!m_valid || !rb || !rb->isActiveAndEnabled()) return;
    engine::WheelCollider* front = frontTyre.get();
    engine::WheelCollider* rear = rearTyre.get();
    if (rb->isKinematic) {
        // Frozen by the game: no drive, no spin, nothing to report.
        speed = 0;
        forwardSpeed = 0;
        grounded = false;
        for (engine::WheelCollider* t : {front, rear})
            if (t) t->motorTorque = t->brakeTorque = 0;
        if (BikeCrash* crash = m_crash.get()) crash->forget();
        measure();
        reportWheels();
        return;
    }
    const float step = world().time().fixedDeltaTime;
    const Vec3 v = rb->velocity();
    forwardSpeed = engine::dot(v, object().forward());
    speed = engine::length(v) * 3.6f;
    grounded = (front && front->isGrounded()) || (rear && rear->isGrounded());
    if (grounded && m_fallSpeed > kHardLanding) engine::haptics::vibrate(kLandingBuzzMs);
    m_fallSpeed = grounded ? 0.0f : std::max(m_fallSpeed, -v.y);
    // Crashes: the step just run is judged first; while down the bike is the physics' alone and
    // its tyres neither drive nor brake.
    BikeCrash* crash = m_crash.get();
    if (crash && crash->judge(*this, grounded, groundNormal(), step)) {
        grounded = false;
        forwardSpeed = 0;
        for (engine::WheelCollider* t : {front, rear})
            if (t) t->motorTorque = t->brakeTorque = 0;
        measure();
        reportWheels();
        return;
    }
    fitTyres(*rb);
    drive(*rb);
    assist(*rb, step);
    measure();
    reportWheels();
}

Vec3 BikeController::groundNormal() const {
    Vec3 sum;
    for (const engine::WheelCollider* t : {frontTyre.get(), rearTyre.get()}) {
        engine::WheelHit hit;
        if (t && t->getGroundHit(hit)) sum += hit.normal;
    }
    return engine::length(sum) > 0 ? engine::normalize(sum) : Vec3{};
}

void BikeController::drive(engine::Rigidbody& rb) {
    engine::WheelCollider* front = frontTyre.get();
    engine::WheelCollider* rear = rearTyre.get();
    if (!front || !rear) return;
    const float throttle = activeControl ? std::clamp(acceleration, -1.0f, 1.0f) : 0.0f;
    const float steer = activeControl ? std::clamp(steering, -1.0f, 1.0f) : 0.0f;
    const float radius = std::max(rear->radius, 0.05f);
    const float mass = std::max(rb.mass, 1e-3f);
    const float top = std::max(topSpeed / 3.6f, 0.1f);
    const float back = std::max(reverseSpeed / 3.6f, 0.0f);
    const float vf = forwardSpeed;
    // The engine takes a moment to pull fully (the revs and the clutch), which lets the weight
    // settle onto the rear before the full drive arrives; closing the throttle is instant.
    const float wanted = throttle > 0 && !brake ? throttle : 0.0f;
    m_open = wanted > m_open ? engine::approach(m_open, wanted, kThrottleRise * world().time().fixedDeltaTime)
                             : wanted;

    // Grip the tyres spend braking or driving is not there to corner with (the friction circle):
    // the steering asks only for what is left, so a rider braking into a bend runs a little wide
    // rather than losing the rear.
    float spent = 0;
    for (const vehicle::WheelState& w : wheels())
        if (w.grounded) spent = std::max(spent, std::min(std::fabs(w.forwardSlip), kMostSpent));
    front->steerAngle =
        steer * std::atan(std::tan(steerLimit(vf) * engine::kDeg2Rad) * std::sqrt(1 - spent * spent)) *
        engine::kRad2Deg;
    float motor = 0, frontBrake = 0, rearBrake = 0;
    if (brake) {
        // The hand brake locks the rear and the rider squeezes the front too: full braking.
        rearBrake = handBrakeTorque;
        frontBrake = brakeTorque;
    } else if (!activeControl) {
        frontBrake = brakeTorque;
        rearBrake = brakeTorque * rearBrakeShare;
    } else if (throttle > 0 && gearShift) {
        const float pull = kReversePull * driveForce(0);
        if (-vf < back)
            motor =
                -throttle * pull * radius * std::clamp((back + vf) / std::max(back * 0.2f, 0.1f), 0.0f, 1.0f);
    } else if (throttle > 0) {
        motor = m_open * driveForce(vf) * radius;
        // Traction control, the rider's feel for the rear: leaning into a bend it never opens
        // the throttle past what the rear tyre holds beside the cornering (on the straight a
        // strong bike may still spin it up).
        engine::WheelHit hit;
        const vehicle::WheelState& tyre = wheels().size() > 1 ? wheels()[1] : vehicle::WheelState{};
        const float side = std::fabs(tyre.sidewaysSlip);
        if (side > kTractionSide && rear->getGroundHit(hit)) {
            const float left = std::sqrt(std::max(0.0f, 1 - std::min(side, 1.0f) * std::min(side, 1.0f)));
            motor = std::min(motor, kTractionShare * left * grip * hit.force * radius);
        }
    } else if (throttle < 0) {
        frontBrake = -throttle * brakeTorque;
        rearBrake = -throttle * brakeTorque * rearBrakeShare;
    } else {
        rearBrake = engineBraking * mass * radius;
    }
    // Never much faster than the gearing allows, even downhill: the engine holds the bike back.
    if (vf > top) rearBrake += (vf - top) * mass * radius;
    // The front brake's pressure builds over a moment, as the weight moves onto the front tyre;
    // letting go is instant.
    m_frontPressure = frontBrake > m_frontPressure
                          ? engine::approach(m_frontPressure, frontBrake,
                                             kBrakeRise * brakeTorque * world().time().fixedDeltaTime)
                          : frontBrake;
    rear->motorTorque = motor;
    front->motorTorque = 0;
    front->brakeTorque = m_frontPressure;
    rear->brakeTorque = rearBrake;
}

void BikeController::assist(engine::Rigidbody& rb, float step) {
    const engine::SceneObject& o = object();
    const Vec3 forward = o.forward();
    const Vec3 up = o.up();
    const Vec3 spin = rb.angularVelocity();

    // Air drag, against the motion.
    const Vec3 v = rb.velocity();
    const float drag = 0.5f * kAirDensity * std::max(dragArea, 0.0f) * engine::length(v);
    if (drag > 0) rb.addForce(v * -drag);

    // The rider balances the bike: its body stays upright across its heading (the lean is the
    // rider's and the Body child's), held as a stiff, critically damped spring.
    auto hold = [&](Vec3 axis, float angle, float stiffness) {
        const float rate = engine::dot(spin, axis);
        const float change = (stiffness * stiffness * angle - 2 * stiffness * rate) * step;
        rb.addTorque(axis * change, engine::ForceMode::VelocityChange);
    };
    const Vec3 upright = engine::normalize(Vec3::up() - forward * engine::dot(Vec3::up(), forward));
    const Vec3 right = o.right();
    if (engine::length(upright) > 0) {
        if (grounded || !activeControl) {
            hold(forward, angleAbout(up, upright, forward), kBalance);
        } else {
            const Vec3 side = engine::normalize(right - upright * engine::dot(right, upright) -
                                                forward * engine::dot(right, forward));
            const float throw_ = std::clamp(steering, -1.0f, 1.0f) * kAirThrow * engine::kDeg2Rad;
            const Vec3 thrown = upright * std::cos(throw_) + side * std::sin(throw_);
            hold(forward, angleAbout(up, thrown, forward), kAirThrowRate);
        }
    }

    const engine::WheelCollider* steered = frontTyre.get();
    if (grounded && steered) {
        // The rider catches a slide: the body's yaw is drawn towards the arc the front wheel
        // points along, so a tyre past its grip slides and smokes but the bike does not spin.
        const float want = forwardSpeed * std::tan(steered->steerAngle * engine::kDeg2Rad) / wheelBase();
        const Vec3 upAxis = o.up();
        const float yaw = engine::dot(spin, upAxis);
        const float excess = yaw - want;
        const float allowed = kYawSlack * std::max(std::fabs(want), kYawFloor);
        if (std::fabs(excess) > allowed) {
            const float over = excess - std::copysign(allowed, excess);
            rb.addTorque(upAxis * (-over * std::min(kYawCatch * step, 1.0f)),
                         engine::ForceMode::VelocityChange);
        }
    }
    if (grounded) {
        // On the road the springs pitch the body as the weight moves; past a few degrees from
        // the road under the tyres (a wheelie, a stoppie) the rider holds it down.
        const engine::WheelCollider* front = frontTyre.get();
        const engine::WheelCollider* rear = rearTyre.get();
        engine::WheelHit f, r;
        const bool hasFront = front && front->getGroundHit(f);
        const bool hasRear = rear && rear->getGroundHit(r);
        Vec3 road;
        if (hasFront && hasRear) {
            road = engine::normalize(f.point - r.point);
        } else {
            const Vec3 n = hasFront ? f.normal : r.normal;
            road = engine::normalize(forward - n * engine::dot(forward, n));
        }
        const float pitch = angleAbout(forward, road, right);
        const float beyond = std::max(std::fabs(pitch) - kPitchFree * engine::kDeg2Rad, 0.0f);
        hold(right, std::copysign(beyond, pitch), kBalance);
    } else {
        // In the air it levels out along its heading, softly, so a jump keeps its line.
        const Vec3 flat = engine::normalize(Vec3{forward.x, 0, forward.z});
        if (engine::length(flat) > 0) hold(right, angleAbout(forward, flat, right), kAirLevel);
    }
}

void BikeController::measure() {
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
    const engine::WheelCollider* front = frontTyre.get();
    steerAngle = front ? front->steerAngle : 0.0f;

    const engine::SceneObject& o = object();
    const engine::Rigidbody* rb = rigidbody();
    const bool frozen = !rb || rb->isKinematic;
    auto& ws = wheels();
    ws.resize(2);
    ws[0].object = frontWheel;
    ws[1].object = rearWheel;
    for (int k = 0; k < 2; ++k) {
        vehicle::WheelState& w = ws[static_cast<std::size_t>(k)];
        const engine::WheelCollider* tyre = (k == 0 ? frontTyre : rearTyre).get();
        engine::WheelHit hit;
        const bool touching = !frozen && tyre && tyre->getGroundHit(hit);
        w.grounded = touching;
        if (touching) {
            const Vec3 hub = tyre->object().transformPoint(tyre->center);
            w.contactPoint = hit.point;
            w.contactNormal = hit.normal;
            w.travel = std::max(
                tyre->suspensionDistance + tyre->radius - engine::dot(hub - hit.point, o.up()), 0.0f);
            const bool loaded = hit.force > kLightestLoad * rb->mass * kG;
            w.forwardSlip = loaded ? hit.forwardGrip : 0.0f;
            w.sidewaysSlip = moving && loaded ? hit.sidewaysGrip : 0.0f;
        } else {
            w.contactPoint = tyre ? tyre->object().transformPoint(tyre->center) : o.position();
            w.contactNormal = o.up();
            w.travel = 0;
            w.forwardSlip = 0;
            w.sidewaysSlip = 0;
        }
    }
}

void BikeController::followSuspension() {
    // The wheels sit where they were authored with the bike at rest, its springs at their sag.
    auto& ws = wheels();
    for (std::size_t i = 0; i < ws.size() && i < 2; ++i) {
        engine::SceneObject* wheelObject = (i == 0 ? frontWheel : rearWheel).get();
        const engine::WheelCollider* tyre = (i == 0 ? frontTyre : rearTyre).get();
        if (!wheelObject || !tyre) continue;
        const float travel = ws[i].grounded ? ws[i].travel : 0.0f;
        const float offset =
            std::clamp(travel - suspensionSag, -tyre->suspensionDistance, tyre->suspensionDistance);
        const Vec3 base = i == 0 ? m_frontBasePosition : m_rearBasePosition;
        wheelObject->setLocalPosition(base + Vec3{0, offset, 0});
    }
}

void BikeController::update() {
    if (!m_valid) return;
    const float dt = engine::time().deltaTime;
    engine::Rigidbody* rb = rigidbody();
    float yawRate = 0;
    if (rb && !rb->isKinematic && rb->isActiveAndEnabled()) {
        const Vec3 v = rb->velocity();
        speed = engine::length(v) * 3.6f;
        forwardSpeed = engine::dot(v, object().forward());
        yawRate = engine::dot(rb->angularVelocity(), Vec3::up());
    }
    updateRevs(std::fabs(forwardSpeed) / std::max(topSpeed / 3.6f, 0.1f), std::fabs(accelInput), dt);
    if (wheelsFollowSuspension) followSuspension();

    // The lean the turn asks for: the arc's sideways pull v²/r = v·yaw rate, over gravity.
    // Turning right (clockwise from above) is a positive yaw rate about the world's up.
    const float limit = std::clamp(maxLean, 0.0f, 80.0f);
    const float wanted =
        grounded ? std::clamp(std::atan(forwardSpeed * yawRate / kG) * engine::kRad2Deg, -limit, limit)
                 : lean;
    lean += (wanted - lean) * (1 - std::exp(-kLeanResponse * dt));
    if (engine::SceneObject* leaning = leanBody.get())
        leaning->setLocalRotation(m_leanBase * Quat::euler({0, 0, -lean}));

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
        .field("lean", &BikeController::lean)
        .field("topSpeed", &BikeController::topSpeed)
        .field("reverseSpeed", &BikeController::reverseSpeed)
        .field("power", &BikeController::power)
        .field("brakeTorque", &BikeController::brakeTorque)
        .field("rearBrakeShare", &BikeController::rearBrakeShare)
        .field("handBrakeTorque", &BikeController::handBrakeTorque)
        .field("grip", &BikeController::grip)
        .field("cornering", &BikeController::cornering)
        .field("maxSteerAngle", &BikeController::maxSteerAngle)
        .field("maxLean", &BikeController::maxLean)
        .field("dragArea", &BikeController::dragArea)
        .field("engineBraking", &BikeController::engineBraking)
        .field("crashCount", &BikeController::crashCount)
        .field("crashed", &BikeController::crashed)
        .field("body", &BikeController::body)
        .field("frontTyre", &BikeController::frontTyre)
        .field("rearTyre", &BikeController::rearTyre)
        .field("suspensionSag", &BikeController::suspensionSag)
        .field("suspensionDamping", &BikeController::suspensionDamping)
        .field("leanBody", &BikeController::leanBody)
        .field("frontWheel", &BikeController::frontWheel)
        .field("rearWheel", &BikeController::rearWheel)
        .field("wheelRadius", &BikeController::wheelRadius)
        .field("wheelsFollowSuspension", &BikeController::wheelsFollowSuspension);
}

BikeController* taggedBike(const engine::World& world, std::string_view tag,
                           engine::Ref<BikeController>& found) {
    auto bikeOn = [](engine::SceneObject* o) {
        return o && o->activeInHierarchy() ? o->getComponent<BikeController>() : nullptr;
    };
    if (BikeController* b = found.get(); b && b->object().activeInHierarchy() && b->object().tag == tag)
        return b;
    BikeController* bike = bikeOn(world.findWithTag(tag));
    if (!bike)
        // Several objects may carry the tag (a whole garage of bikes); take the first active bike.
        world.forEachObject(
            [&](engine::SceneObject& o) {
                if (!bike && o.tag == tag) bike = bikeOn(&o);
            },
            false);
    found = bike;
    return bike;
}

} // namespace kits::bike
