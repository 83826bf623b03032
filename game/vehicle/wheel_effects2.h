// WheelEffects2 and SkidTrail2: what a sliding tyre leaves behind. The vehicle controller tells
// each wheel once a physics step whether it slides; the wheel then puffs smoke from the vehicle's
// shared emitter, squeals, and lays a skid mark that stays on the road once it grips again.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/render/components.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

/// On a wheel's object (the one its vehicle reports as the wheel), under a vehicle controller.
class WheelEffects2 : public kits::vehicle::WheelEffectsListener {
public:
    /// Copied for each new mark; its look (a TrailRenderer) and its SkidTrail2 are authored.
    engine::Ref<engine::SceneObject> SkidTrailTemplate;
    /// The one top-level "Skid Trails - Detached" object that holds every finished mark.
    static inline engine::Ref<engine::SceneObject> skidTrailsDetachedParent;
    engine::Ref<engine::ParticleSystem> skidParticles;
    bool skidding = false;
    bool PlayingAudio = false;

    void EmitTyreSmoke();
    void PlayAudio();
    void StopAudio();
    void EndSkidTrail();
    engine::Sequence StartSkidTrail();

    // What the vehicle controller calls.
    void emitTyreSmoke() override { EmitTyreSmoke(); }
    void playSqueal() override { PlayAudio(); }
    void stopSqueal() override { StopAudio(); }
    void endSkidTrail() override { EndSkidTrail(); }
    bool isSquealing() const override { return PlayingAudio; }

    void onStart() override;
    void onDisable() override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<WheelEffects2>& t);

private:
    /// Where the tyre meets the road, as the vehicle measured it (under the hub without one).
    engine::Vec3 contactPoint() const;
    /// Lays the mark being made flat on the road under the tyre, across the vehicle.
    void placeTrail(engine::SceneObject& trail);
    /// Hangs a finished mark under the shared parent and books its removal.
    void detach(engine::SceneObject& trail);
    /// The shared parent of finished marks, made again when the scene it lived in is gone.
    engine::SceneObject* detachedParent();

    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<engine::SceneObject> m_SkidTrail;
    /// Our wheels are the vehicle's: the controller measuring this wheel stands in for its collider.
    engine::Ref<kits::vehicle::VehicleController> m_WheelCollider;
    engine::Vec3 m_lastContact; // where the mark being laid was last put
    bool m_warnedNoTemplate = false;
};

/// On the skid-mark template: a mark hanging under the detached parent goes after `m_PersistTime`.
class SkidTrail2 : public engine::Component {
public:
    float m_PersistTime = 0;

    void onStart() override;
    static void describe(engine::TypeBuilder<SkidTrail2>& t);

private:
    engine::Sequence Start();
    bool m_removalScheduled = false;
};

} // namespace game
