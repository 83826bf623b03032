// The zone components of the roads: what each does when the player's bike enters, stays in or
// leaves it. The light, the stopper and the pedestrians themselves are switched by the scene.
#include "game/ride/rule_zones.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/ride_calls.h"
#include "game/ride/ride_outcome.h"
#include "kits/bike/bike_controller.h"

#include <algorithm>

namespace game {

namespace {

// Answers the trigger contacts of the road zones, acting only on colliders whose object is tagged
// Player. The traffic light judges on exit, the half-lap and pedestrian zones act on entry, and
// the stop point acts during the stay. Parking spans two handlers: entry holds the bike and sets
// the wait, and the stay counts it down and lets the bike go. Outcomes are kept in the flags
// notFollowed, parked and halfLapOver.
bool isPlayer(const engine::Collider& other) {
    return other.object().tag == "Player";
}

} // namespace

void CheckTrafficLights::onCreate() {
    instance = this;
}

void CheckTrafficLights::fixedUpdate() {
    const bool yellowNow = yellow && yellow->activeInHierarchy();
    if (green && green->activeInHierarchy()) m_committed = false;
    if (yellowNow && !m_wasYellow) {
        // The moment it turns: could the bike still stop before the zone?
        const kits::bike::BikeController* bike = ride::selectedBikeController();
        if (bike && bike->object().activeInHierarchy()) {
            const engine::Rigidbody* rb = bike->rigidbody();
            const float v = rb ? engine::dot(rb->velocity(), bike->object().forward()) : 0.0f;
            const float stopping = v > 0 ? v * v / (2 * std::max(bike->maxBraking(), 0.1f)) : 0.0f;
            m_committed = stopping >= distanceTo(bike->object().position());
        }
    }
    m_wasYellow = yellowNow;
}

float CheckTrafficLights::distanceTo(engine::Vec3 point) const {
    const auto* box = getComponent<engine::BoxCollider>();
    if (!box) return 0;
    const engine::Vec3 local = object().inverseTransformPoint(point) - box->center;
    const engine::Vec3 half = box->size * 0.5f;
    const engine::Vec3 inside{std::clamp(local.x, -half.x, half.x), local.y,
                              std::clamp(local.z, -half.z, half.z)};
    const engine::Vec3 gap =
        object().transformPoint(local + box->center) - object().transformPoint(inside + box->center);
    return engine::length(engine::Vec3{gap.x, 0, gap.z});
}

void CheckTrafficLights::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (m_committed) {
        // Caught by the yellow with no room to stop: through, and no fault.
        m_committed = false;
        notFollowed = false;
        return;
    }
    if (!green || !green->activeInHierarchy()) {
        notFollowed = true;
        // A traffic school lets the ride go on after a light is run; it costs the top stars.
        ride::noteRedLight(red && red->activeInHierarchy() ? "Crossed on a red light"
                                                           : "Crossed before the light turned green");
    } else {
        notFollowed = false;
    }
}

void CheckTrafficLights::describe(engine::TypeBuilder<CheckTrafficLights>& t) {
    t.field("red", &CheckTrafficLights::red)
        .field("green", &CheckTrafficLights::green)
        .field("yellow", &CheckTrafficLights::yellow)
        .field("notFollowed", &CheckTrafficLights::notFollowed);
}

void StopPoint::onTriggerStay(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (Stopper) Stopper->setActive(false);
    // Switching itself off makes this a one-time zone, until something activates it again.
    object().setActive(false);
}

void StopPoint::describe(engine::TypeBuilder<StopPoint>& t) {
    t.field("Stopper", &StopPoint::Stopper);
}

void ParkingScript::onTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other) || parked) return;
    if (engine::Rigidbody* rb = other.attachedRigidbody()) rb->isKinematic = true;
    // Each entry before parking succeeds starts the full wait again, so time from an earlier visit
    // doesn't count.
    m_time = 2.0f;
}

void ParkingScript::onTriggerStay(engine::Collider& other) {
    if (!isPlayer(other) || parked) return;
    engine::log::info("checking parking");
    // With frames of 0.5 s the wait runs 1.5, 1.0, 0.5, 0 and ends on the fourth. Setting parked
    // then makes both handlers return early, so the sound isn't repeated.
    if (m_time >= 0) m_time -= engine::time().deltaTime;
    if (m_time <= 0) {
        ride::playAudioClip(AudioClp::Parked);
        parked = true;
        // The bay stands before the finish: held there for good, the bike could never reach it.
        if (engine::Rigidbody* rb = other.attachedRigidbody()) rb->isKinematic = false;
    }
}

void ParkingScript::describe(engine::TypeBuilder<ParkingScript>& t) {
    t.field("parked", &ParkingScript::parked).field("time", &ParkingScript::m_time);
}

void HalfPoint::onTriggerEnter(engine::Collider& other) {
    if (isPlayer(other)) halfLapOver = true;
}

void HalfPoint::describe(engine::TypeBuilder<HalfPoint>& t) {
    t.field("halfLapOver", &HalfPoint::halfLapOver);
}

void CheckCollision::onTriggerEnter(engine::Collider& other) {
    engine::log::info("hell 01");
    if (!isPlayer(other)) return;
    // Empty slots in the list are skipped.
    for (auto& peep : peeps)
        if (peep) peep->setActive(true);
    engine::log::info("hell 02");
}

void CheckCollision::describe(engine::TypeBuilder<CheckCollision>& t) {
    t.field("peeps", &CheckCollision::peeps);
}

} // namespace game
