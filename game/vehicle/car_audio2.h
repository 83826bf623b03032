// CarAudio2: a vehicle's engine note from the vehicle controller's revs and throttle, as one
// recording or four blended ones. Its sources exist only while the main camera is inside the
// roll-off distance, so a field of riders across the city costs nothing it cannot be heard for.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/vehicle/vehicle_controller.h"

#include <memory>

namespace game {

class CarAudio2 : public engine::Component {
public:
    enum class EngineAudioOptions { Simple = 0, FourChannel = 1 };

    EngineAudioOptions engineSoundStyle = EngineAudioOptions::FourChannel;
    std::shared_ptr<engine::AudioClip> lowAccelClip;
    std::shared_ptr<engine::AudioClip> lowDecelClip;
    std::shared_ptr<engine::AudioClip> highAccelClip; ///< the only clip of Simple
    std::shared_ptr<engine::AudioClip> highDecelClip;
    float pitchMultiplier = 1;
    float lowPitchMin = 1;
    float lowPitchMax = 6;
    float highPitchMultiplier = 0.25f;
    float maxRolloffDistance = 500;
    float dopplerLevel = 1;
    bool useDoppler = true;

    /// `to` × `value` + (1 − `value`) × `from`, `value` unclamped.
    static float ULerp(float from, float to, float value);

    void onStart() override;
    void onDisable() override;
    void update() override;

    static void describe(engine::TypeBuilder<CarAudio2>& t);

private:
    void StartSound();
    void StopSound();
    /// A new looping source of `clip` on this object, started at a random place; null (with one
    /// warning per clip slot) when the clip is missing or holds no sound.
    engine::AudioSource* SetUpEngineAudioSource(const std::shared_ptr<engine::AudioClip>& clip, int slot);
    void setSource(engine::AudioSource* s, float pitch, float volume) const;

    engine::Ref<engine::AudioSource> m_LowAccel, m_LowDecel, m_HighAccel, m_HighDecel;
    bool m_StartedSound = false;
    engine::Ref<kits::vehicle::VehicleController> m_CarController;
    unsigned m_warnedClips = 0; // one bit per clip slot already reported missing
    bool m_silenced = false;    // another engine sound on the object has the say
};

} // namespace game
