// A sliding tyre's smoke, squeal and skid mark. The mark is laid where the vehicle measured the
// tyre on the road, not under the wheel's own axes: a wheel object spins (and may be laid on its
// side for its mesh), which would roll a mark hung below it round the hub.
#include "game/vehicle/wheel_effects2.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace game {

namespace {

// Marks float this far over the road so they never flicker into it.
constexpr float kTrailLift = 0.02f;
// Every mark goes at most this long after its wheel grips again.
constexpr float kDetachedSeconds = 10;
// A tyre that moves further than this in one frame was put somewhere (a respawn, a reset): its
// mark ends rather than draw a stripe across the town.
constexpr float kLongestStep = 4;

} // namespace

using engine::SceneObject;
using engine::Vec3;

void WheelEffects2::onStart() {
    if (!skidParticles) skidParticles = object().root()->getComponentInChildren<engine::ParticleSystem>();
    if (engine::ParticleSystem* smoke = skidParticles.get()) {
        smoke->stop();
    } else {
        engine::log::warning(" no particle system found on car to generate smoke particles");
        engine::log::info("  (the wheel " + object().path() + " makes no smoke)");
    }
    m_AudioSource = getComponent<engine::AudioSource>();
    m_WheelCollider = object().getComponentInParent<kits::vehicle::VehicleController>();
    PlayingAudio = false;
    detachedParent();
}

SceneObject* WheelEffects2::detachedParent() {
    // The parent of the last scene went with it (or lives in another world, in tests): make ours.
    SceneObject* parent = skidTrailsDetachedParent.get();
    if (!parent || &parent->world() != &world()) {
        parent = world().createObject("Skid Trails - Detached");
        skidTrailsDetachedParent = parent;
    }
    return parent;
}

Vec3 WheelEffects2::contactPoint() const {
    if (const kits::vehicle::VehicleController* vehicle = m_WheelCollider.get()) {
        for (std::size_t i = 0; i < vehicle->wheelCount(); ++i) {
            const kits::vehicle::WheelState& w = vehicle->wheel(i);
            if (w.object.get() == &object()) return w.contactPoint + w.contactNormal * kTrailLift;
        }
    }
    return object().position();
}

void WheelEffects2::placeTrail(SceneObject& trail) {
    m_lastContact = contactPoint();
    trail.setPosition(m_lastContact);
    if (const kits::vehicle::VehicleController* vehicle = m_WheelCollider.get())
        trail.setRotation(vehicle->object().rotation());
}

void WheelEffects2::EmitTyreSmoke() {
    if (engine::ParticleSystem* smoke = skidParticles.get()) {
        smoke->object().setPosition(contactPoint());
        smoke->emit(1);
    }
    if (skidding) return;
    if (!SkidTrailTemplate) {
        // No mark to lay: stay rolling rather than skid for ever with nothing to end.
        if (!m_warnedNoTemplate) {
            m_warnedNoTemplate = true;
            engine::log::warning("WheelEffects2 on " + object().path() +
                                 ": no SkidTrailTemplate; no skid marks");
        }
        return;
    }
    startSequence(StartSkidTrail());
}

engine::Sequence WheelEffects2::StartSkidTrail() {
    skidding = true;
    if (SceneObject* original = SkidTrailTemplate.get()) {
        SceneObject* trail = world().instantiate(*original, contactPoint(), object().rotation(), &object());
        m_SkidTrail = trail;
        if (trail) placeTrail(*trail);
    }
    // Copies are made at once here; one that could not be is no skid at all.
    if (!m_SkidTrail) skidding = false;
    co_return;
}

void WheelEffects2::lateUpdate() {
    if (!skidding) return;
    SceneObject* trail = m_SkidTrail.get();
    if (!trail) return;
    if (distance(m_lastContact, contactPoint()) > kLongestStep) {
        // The mark ends where the tyre was, not where the wheel (and the mark with it) now is.
        skidding = false;
        trail->setPosition(m_lastContact);
        detach(*trail);
        return;
    }
    placeTrail(*trail);
}

void WheelEffects2::onDisable() {
    // A bike put away mid-skid takes its mark with it; it starts clean when it comes back. The
    // squeal source stops with the object.
    if (skidding) {
        if (SceneObject* trail = m_SkidTrail.get()) world().destroy(trail);
        m_SkidTrail.reset();
        skidding = false;
    }
    PlayingAudio = false;
}

void WheelEffects2::EndSkidTrail() {
    if (!skidding) return;
    skidding = false;
    if (SceneObject* trail = m_SkidTrail.get()) {
        placeTrail(*trail);
        detach(*trail);
    }
    m_SkidTrail.reset();
}

void WheelEffects2::detach(SceneObject& trail) {
    trail.setParent(detachedParent(), true);
    // A finished mark lies still; it grows no further.
    if (auto* ribbon = trail.getComponent<engine::TrailRenderer>()) ribbon->emitting = false;
    world().destroy(&trail, kDetachedSeconds);
    m_SkidTrail.reset();
}

void WheelEffects2::PlayAudio() {
    if (engine::AudioSource* squeal = m_AudioSource.get()) squeal->play();
    PlayingAudio = true;
}

void WheelEffects2::StopAudio() {
    if (engine::AudioSource* squeal = m_AudioSource.get()) squeal->stop();
    PlayingAudio = false;
}

void WheelEffects2::describe(engine::TypeBuilder<WheelEffects2>& t) {
    t.field("SkidTrailTemplate", &WheelEffects2::SkidTrailTemplate)
        .staticField("skidTrailsDetachedParent", &WheelEffects2::skidTrailsDetachedParent)
        .field("skidParticles", &WheelEffects2::skidParticles)
        .field("skidding", &WheelEffects2::skidding)
        .field("PlayingAudio", &WheelEffects2::PlayingAudio)
        .field("m_AudioSource", &WheelEffects2::m_AudioSource)
        .field("m_SkidTrail", &WheelEffects2::m_SkidTrail)
        .field("m_WheelCollider", &WheelEffects2::m_WheelCollider)
        .op("EmitTyreSmoke", &WheelEffects2::EmitTyreSmoke)
        .op("PlayAudio", &WheelEffects2::PlayAudio)
        .op("StopAudio", &WheelEffects2::StopAudio)
        .op("EndSkidTrail", &WheelEffects2::EndSkidTrail)
        .op("StartSkidTrail", &WheelEffects2::StartSkidTrail);
}

// ---- SkidTrail2 ----

void SkidTrail2::onStart() {
    startSequence(Start());
}

engine::Sequence SkidTrail2::Start() {
    // Looked at every frame until the mark hangs under the top-level detached parent; then its
    // removal is booked once and the watch ends.
    while (true) {
        co_await engine::WaitFrame{};
        const SceneObject* parent = object().parent();
        if (parent && !parent->parent()) {
            world().destroy(&object(), m_PersistTime);
            m_removalScheduled = true;
            co_return;
        }
    }
}

void SkidTrail2::describe(engine::TypeBuilder<SkidTrail2>& t) {
    t.field("m_PersistTime", &SkidTrail2::m_PersistTime)
        .field("m_removalScheduled", &SkidTrail2::m_removalScheduled);
}

} // namespace game
