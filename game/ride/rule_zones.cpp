// The zone components of the roads: what each does when the player's bike enters, stays in or
// leaves it. The light, the stopper and the pedestrians themselves are switched by the scene.
#include "game/ride/rule_zones.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/ride_calls.h"
#include "game/ride/ride_outcome.h"

namespace game {

namespace {

bool isPlayer(const engine::Collider& other) {
    return other.object().tag == "Player";
}

} // namespace

void CheckTrafficLights::onCreate() {
    instance = this;
}

void CheckTrafficLights::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (!green || !green->activeInHierarchy()) {
        notFollowed = true;
        ride::showBrokenRule(red && red->activeInHierarchy() ? "Crossed on a red light"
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
    object().setActive(false);
}

void StopPoint::describe(engine::TypeBuilder<StopPoint>& t) {
    t.field("Stopper", &StopPoint::Stopper);
}

void ParkingScript::onTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other) || parked) return;
    if (engine::Rigidbody* rb = other.attachedRigidbody()) rb->isKinematic = true;
    m_time = 2.0f;
}

void ParkingScript::onTriggerStay(engine::Collider& other) {
    if (!isPlayer(other) || parked) return;
    engine::log::info("checking parking");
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
    for (auto& peep : peeps)
        if (peep) peep->setActive(true);
    engine::log::info("hell 02");
}

void CheckCollision::describe(engine::TypeBuilder<CheckCollision>& t) {
    t.field("peeps", &CheckCollision::peeps);
}

} // namespace game
