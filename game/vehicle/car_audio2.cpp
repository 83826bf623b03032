// The engine note's frame step: sources made when the camera comes within the roll-off distance and
// destroyed when it leaves, then pitch from the revs and a blend of the four recordings by revs and
// throttle. Only the sources made here are ever destroyed: an authored source on the same object
// (a horn, a radio) is not the engine's to take away.
#include "game/vehicle/car_audio2.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "kits/bike/bike_engine_sound.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// OpenAL takes no pitch at or below 0; revs under idle (or odd multipliers) bottom out here.
constexpr float kLowestPitch = 0.05f;

// Indexed by the slot number that StartSound passes, so the order here must match it: 0 low accel,
// 1 low decel, 2 high accel, 3 high decel.
const char* const kClipFields[] = {"lowAccelClip", "lowDecelClip", "highAccelClip", "highDecelClip"};

} // namespace

// With the default pitches 1 and 6, revs of 0.5 give 6 × 0.5 + 0.5 × 1 = 3.5. Revs above 1
// overshoot `to`, which is why update() caps the result.
float CarAudio2::ULerp(float from, float to, float value) {
    return to * value + (1 - value) * from;
}

void CarAudio2::onStart() {
    // Two engine notes on one bike would sound as two engines; the bike kit's own note wins.
    if (getComponent<kits::bike::BikeEngineSound>()) {
        engine::log::warning(
            "CarAudio2 on " + object().path() +
            ": the object's BikeEngineSound already plays its engine; CarAudio2 stays silent");
        // update() returns on this flag before it looks at the camera, so it makes no sources.
        m_silenced = true;
    }
}

// Once enabled again and in range, update() finds m_StartedSound false and builds a fresh set.
void CarAudio2::onDisable() {
    if (m_StartedSound) StopSound();
}

engine::AudioSource* CarAudio2::SetUpEngineAudioSource(const std::shared_ptr<engine::AudioClip>& clip,
                                                       int slot) {
    if (!clip || clip->frames() == 0) {
        // Slot 2 gives bit 4. StartSound runs each time the camera comes back into range, so
        // without the mask a missing clip would be reported on every approach.
        const unsigned bit = 1u << slot;
        if (!(m_warnedClips & bit)) {
            m_warnedClips |= bit;
            engine::log::warning("CarAudio2 on " + object().path() + ": " + kClipFields[slot] +
                                 " has no sound; that recording is left out");
        }
        return nullptr;
    }
    auto* s = object().addComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    // Silent until setSource gives it a blended volume; update() does that in the same frame it
    // starts the sound.
    s->volume = 0;
    s->loop = true;
    // Random offsets keep vehicles that share a clip from playing it in step.
    s->setTime(engine::random::range(0.0f, clip->length()));
    s->play();
    s->minDistance = 5;
    // The same distance at which update() makes and destroys the sources. A new value reaches the
    // sources only when they are next made.
    s->maxDistance = maxRolloffDistance;
    s->dopplerLevel = 0;
    s->spatialBlend = 1;
    return s;
}

void CarAudio2::StartSound() {
    if (m_StartedSound) return; // called by name while sounding: the sources are there already
    m_CarController = getComponent<kits::vehicle::VehicleController>();
    // Both styles use this recording, so it is made before the style is checked.
    m_HighAccel = SetUpEngineAudioSource(highAccelClip, 2);
    if (engineSoundStyle == EngineAudioOptions::FourChannel) {
        m_LowAccel = SetUpEngineAudioSource(lowAccelClip, 0);
        m_LowDecel = SetUpEngineAudioSource(lowDecelClip, 1);
        m_HighDecel = SetUpEngineAudioSource(highDecelClip, 3);
    }
    // Set even if clips were missing, so update() does not retry them every frame.
    m_StartedSound = true;
}

// If called by name while the camera is in range, the next update() starts the sound again.
void CarAudio2::StopSound() {
    // Covers all four whatever the style; references left empty by Simple or by a missing clip are
    // skipped.
    for (engine::Ref<engine::AudioSource>* s : {&m_LowAccel, &m_LowDecel, &m_HighAccel, &m_HighDecel}) {
        if (engine::AudioSource* source = s->get()) {
            source->stop();
            world().destroy(source);
        }
        s->reset();
    }
    m_StartedSound = false;
}

void CarAudio2::setSource(engine::AudioSource* s, float pitch, float volume) const {
    if (!s) return;
    s->pitch = std::max(pitch, kLowestPitch);
    s->volume = volume;
    // Written on every call, so a change to either doppler field is heard on the next frame.
    s->dopplerLevel = useDoppler ? dopplerLevel : 0.0f;
}

void CarAudio2::update() {
    if (m_silenced) return;
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vec3 d = camera->object().position() - object().position();
    // Squared distances are compared, which spares a square root: the default 500 becomes 250000.
    const float d2 = engine::dot(d, d);
    const float r2 = maxRolloffDistance * maxRolloffDistance;
    if (m_StartedSound && d2 > r2) {
        StopSound();
        return;
    }
    if (!m_StartedSound) {
        // Both range tests are strict, so at exactly the roll-off distance a sounding engine keeps
        // sounding and a silent one stays silent.
        if (!(d2 < r2)) return;
        StartSound();
    }

    const kits::vehicle::VehicleController* car = m_CarController.get();
    // Without a controller the engine idles: revs and throttle of 0 leave only the low decel
    // recording audible, at full volume.
    const float revs = car ? car->revs : 0.0f;
    const float throttle = car ? std::fabs(car->accelInput) : 0.0f;
    const float p = std::min(lowPitchMax, ULerp(lowPitchMin, lowPitchMax, revs));

    if (engineSoundStyle == EngineAudioOptions::Simple) {
        setSource(m_HighAccel.get(), p * pitchMultiplier * highPitchMultiplier, 1);
        return;
    }
    // Squared curves keep the blend from dipping midway: at throttle 0.5 accel and decel are both
    // 0.75, not 0.5.
    const float accel = 1 - (1 - throttle) * (1 - throttle);
    const float decel = 1 - throttle * throttle;
    // Only the low recordings sound up to revs 0.2 and only the high ones from 0.8. At 0.5, h is
    // 0.5 and low and high are both 0.75, so with half throttle each source plays at 0.5625.
    const float h = std::clamp((revs - 0.2f) / 0.6f, 0.0f, 1.0f);
    const float low = 1 - h * h;
    const float high = 1 - (1 - h) * (1 - h);
    const float lowPitch = p * pitchMultiplier;
    // The high recordings get their own factor: p of 3.5 with the default 0.25 plays at 0.875.
    const float highPitch = p * highPitchMultiplier * pitchMultiplier;
    setSource(m_LowAccel.get(), lowPitch, low * accel);
    setSource(m_LowDecel.get(), lowPitch, low * decel);
    setSource(m_HighAccel.get(), highPitch, high * accel);
    setSource(m_HighDecel.get(), highPitch, high * decel);
}

void CarAudio2::describe(engine::TypeBuilder<CarAudio2>& t) {
    // The two ops make the private StartSound and StopSound callable by name, outside update()'s
    // own order.
    t.field("engineSoundStyle", &CarAudio2::engineSoundStyle)
        .field("lowAccelClip", &CarAudio2::lowAccelClip)
        .field("lowDecelClip", &CarAudio2::lowDecelClip)
        .field("highAccelClip", &CarAudio2::highAccelClip)
        .field("highDecelClip", &CarAudio2::highDecelClip)
        .field("pitchMultiplier", &CarAudio2::pitchMultiplier)
        .field("lowPitchMin", &CarAudio2::lowPitchMin)
        .field("lowPitchMax", &CarAudio2::lowPitchMax)
        .field("highPitchMultiplier", &CarAudio2::highPitchMultiplier)
        .field("maxRolloffDistance", &CarAudio2::maxRolloffDistance)
        .field("dopplerLevel", &CarAudio2::dopplerLevel)
        .field("useDoppler", &CarAudio2::useDoppler)
        .field("m_LowAccel", &CarAudio2::m_LowAccel)
        .field("m_LowDecel", &CarAudio2::m_LowDecel)
        .field("m_HighAccel", &CarAudio2::m_HighAccel)
        .field("m_HighDecel", &CarAudio2::m_HighDecel)
        .field("m_StartedSound", &CarAudio2::m_StartedSound)
        .field("m_CarController", &CarAudio2::m_CarController)
        .op("StartSound", &CarAudio2::StartSound)
        .op("StopSound", &CarAudio2::StopSound);
}

} // namespace game
