// The crossings' pedestrians. Walkers move on game time, so the pause holds them mid-street; the
// crossing checks hear of every arrival through one shared notification.
#include "game/ride/pedestrians.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/colliders.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

// ---- walk ----

bool walk::hasMarkers() {
    // Both references are tested again on each call, so a marker that goes missing during the ride
    // also stops the walker.
    if (startMarker && endMarker) return true;
    if (!m_warned) {
        m_warned = true;
        // The end marker is named only when the start marker is set. With both missing, the line
        // reports the start marker alone.
        engine::log::warning(object().path() + " has no " + (startMarker ? "end" : "start") +
                             " marker: the pedestrian stays where it is");
    }
    return false;
}

// The start time and the length are measured once. A marker moved later bends the path that
// update() follows but leaves the duration as measured here. Without both markers the length keeps
// its field value.
void walk::onStart() {
    startTime = static_cast<float>(engine::time().time);
    if (hasMarkers()) journeyLength = engine::distance(startMarker->position(), endMarker->position());
}

void walk::update() {
    if (!hasMarkers()) return;
    const engine::Vec3 from = startMarker->position();
    const engine::Vec3 to = endMarker->position();
    // Markers in one place leave no way to walk: the pedestrian is simply there.
    if (journeyLength <= 0) {
        // This branch also keeps the division below away from a zero length.
        object().setPosition(to);
        return;
    }
    // The position is worked out from the time since the start, not added up frame by frame, so
    // the frame rate cannot shift it. With speed 2 and a length of 10, three seconds give walked 6
    // and fraction 0.6. From the fifth second on the clamp holds the walker at the end marker.
    const float walked = (static_cast<float>(engine::time().time) - startTime) * speed;
    const float fraction = std::clamp(walked / journeyLength, 0.0f, 1.0f);
    object().setPosition(from + (to - from) * fraction);
}

// The walker is switched off before the crossings hear of it, so a handler already finds it gone
// from the street. The notification is static and needs nothing from this object.
void walk::crossed(const char* line) {
    engine::log::info(line);
    object().setActive(false);
    PedCheck::raisePassedCount();
}

void walk::onTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.object().tag;
    engine::log::info("other object =>" + tag);
    // Tag and gender must agree. A walker that touches the other gender's arrival zone is logged
    // but neither leaves nor counts.
    if (tag == "MenPedReachPoint" && SetGender == PedType::Man)
        crossed("Do Something For Men");
    else if (tag == "GirlPedReached" && SetGender == PedType::Women)
        crossed("Do Something For Women");
}

// Only the limb swing stops here. The position still comes from update(), and nothing in this
// class switches the cycle back on.
void walk::onCollisionEnter(const engine::Collision& collision) {
    if (!collision.other || collision.other->tag != "Player") return;
    if (auto* cycle = getComponent<WalkCycle>()) cycle->setEnabled(false);
}

void walk::describe(engine::TypeBuilder<walk>& t) {
    t.field("startMarker", &walk::startMarker)
        .field("endMarker", &walk::endMarker)
        .field("speed", &walk::speed)
        .field("startTime", &walk::startTime)
        .field("journeyLength", &walk::journeyLength)
        .field("SetGender", &walk::SetGender);
}

// ---- PedCheck ----

void PedCheck::Call() {
    // The count goes up before the check, so the last arrival itself lifts the barrier. With a
    // total of 3, the third call makes both numbers equal.
    ++PassedPedestrian;
    Check();
    engine::log::info("Ped Check Call");
}

void PedCheck::Check() {
    // The test is for equality, so the barrier goes at the exact total and a count already past it
    // does nothing.
    if (TotalPedestrians == PassedPedestrian && Block) Block->setActive(false);
}

void PedCheck::raisePassedCount() {
    // A handler may switch a crossing off (and so unregister it) while the list is walked.
    const std::vector<PassedPassenger> handlers = PassedCount;
    // Walking the copy means that a check unregistered by an earlier handler is still called in
    // this round. References that have become empty are skipped.
    for (const PassedPassenger& handler : handlers)
        if (PedCheck* check = handler.get()) check->Call();
}

void PedCheck::unregister() {
    // References to checks that no longer exist are swept out along with this one.
    std::erase_if(PassedCount, [this](const PassedPassenger& h) { return !h || h.get() == this; });
}

void PedCheck::onEnable() {
    // Removing first keeps each check in the list once, however often it is enabled. A double
    // entry would count each pedestrian twice.
    unregister();
    PassedCount.emplace_back(this);
}

void PedCheck::onDisable() {
    unregister();
}

void PedCheck::describe(engine::TypeBuilder<PedCheck>& t) {
    t.field("Block", &PedCheck::Block)
        .field("TotalPedestrians", &PedCheck::TotalPedestrians)
        .field("PassedPedestrian", &PedCheck::PassedPedestrian);
    t.op("Call", &PedCheck::Call).op("Check", &PedCheck::Check);
    // The name PassedCount is bound to the function that raises the notification, not to the list
    // of the same name.
    t.staticOp("PassedCount", &PedCheck::raisePassedCount);
}

// ---- WalkCycle ----

void WalkCycle::update() {
    // The remainder keeps the phase within one full turn, so it does not grow and lose precision
    // over a long ride. At 0.9 strides per second a full swing takes about 1.1 seconds.
    m_phase =
        std::fmod(m_phase + engine::time().deltaTime * stridesPerSecond * 2 * engine::kPi, 2 * engine::kPi);
    // At a quarter turn the sine is 1. With the default swing, the left leg and right arm stand at
    // 28 degrees and the other two limbs at -28.
    const float angle = std::sin(m_phase) * swing;
    // Each arm swings with the opposite leg, as people walk.
    auto pose = [](const engine::Ref<engine::SceneObject>& limb, float degrees) {
        if (limb) limb->setLocalEulerAngles({degrees, 0, 0});
    };
    pose(legLeft, angle);
    pose(legRight, -angle);
    pose(armLeft, -angle);
    pose(armRight, angle);
}

void WalkCycle::describe(engine::TypeBuilder<WalkCycle>& t) {
    // The switch goes through its getter and setter rather than a plain field, so a change by name
    // runs setEnabled() too.
    t.property<bool>("enabled", &WalkCycle::enabled, &WalkCycle::setEnabled)
        .field("legLeft", &WalkCycle::legLeft)
        .field("legRight", &WalkCycle::legRight)
        .field("armLeft", &WalkCycle::armLeft)
        .field("armRight", &WalkCycle::armRight)
        .field("swing", &WalkCycle::swing)
        .field("stridesPerSecond", &WalkCycle::stridesPerSecond);
}

void registerPedestrianTypes() {
    engine::registerComponent<walk>("walk");
    engine::registerComponent<PedCheck>("PedCheck");
    engine::registerComponent<WalkCycle>("WalkCycle");
}

} // namespace game
