// The audio system on OpenAL Soft. Components say what they want (play, stop, pause, seek) and the
// system makes the mixer agree once a frame: settings and positions first, then the global pause,
// then (when we mix ourselves) the frame's samples, then the positions and ends read back.
//
// Our world is left-handed (+Z forward, +X right) and OpenAL is right-handed, so every position,
// velocity and direction handed to OpenAL has its Z negated; a sound on the right stays on the right.
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Faster than this between two frames is a teleport, not motion: no doppler for it.
constexpr float kTeleportSpeed = 200.0f;
// A cap on one-shot voices; the oldest is cut when a new one needs room.
constexpr std::size_t kMaxOneShots = 32;
// How often (in frames) buffers of clips nobody holds any more are freed.
constexpr std::uint64_t kPurgeInterval = 120;

void toAl(Vec3 v, ALfloat (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

Vec3 velocityOf(Vec3 position, Vec3 last, bool hasLast, double dt) {
    if (!hasLast || dt <= 0) return {};
    Vec3 v = (position - last) * static_cast<float>(1.0 / dt);
    return length(v) > kTeleportSpeed ? Vec3{} : v;
}

} // namespace

struct AudioSystem::OneShot {
    ALuint source = 0;
    AudioSource* owner = nullptr;
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1;
    std::uint64_t startedFrame = 0;
};

struct AudioSystem::Impl {
    AudioOptions options;
    std::unique_ptr<AudioDevice> device;
    std::vector<AudioSource*> sources; // every source attached to this system
    std::vector<AudioListener*> listeners;
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<OneShot> oneShots;
    std::vector<std::int16_t> mix;
    double carry = 0; // fraction of a sample frame owed to the next frame
    std::uint64_t framesMixed = 0;
    std::uint64_t frame = 0;
    WavWriter wav;
    Vec3 listenerPosition;
    Vec3 listenerVelocity;
    bool warnedVoices = false;

    bool current() { return device->makeCurrent(); }
    void stopOneShots(const AudioSource* owner, bool forget);
};

void AudioSystem::Impl::stopOneShots(const AudioSource* owner, bool forget) {
    for (OneShot& o : oneShots) {
        if (o.owner != owner || !o.clip) continue;
        alSourceStop(o.source);
        alSourcei(o.source, AL_BUFFER, 0);
        o.clip.reset();
        if (forget) o.owner = nullptr;
    }
}

AudioSystem::AudioSystem(AudioOptions options) : m(std::make_unique<Impl>()) {
    m->options = std::move(options);
    m->device = AudioDevice::open(m->options);
    if (!m->current()) return;
    // Roll-off like the game expects: full volume inside minDistance, inverse distance out to
    // maxDistance, and no further fall beyond it.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (!m->options.waveOut.empty() && m->device->output() == AudioDevice::Output::Loopback) {
        if (!m->wav.open(m->options.waveOut, m->device->sampleRate(), 2))
            log::warning("audio: cannot write \"" + m->options.waveOut + "\"; the mix is not saved");
    }
}

AudioSystem::~AudioSystem() {
    const bool live = m->current();
    for (AudioSource* s : m->sources) {
        if (live && s->m_alSource) alDeleteSources(1, &s->m_alSource);
        s->m_alSource = 0;
        s->m_registered = false;
        s->m_system = nullptr;
    }
    for (AudioListener* l : m->listeners)
        l->m_system = nullptr;
    if (live) {
        for (OneShot& o : m->oneShots)
            alDeleteSources(1, &o.source);
        for (auto& [clip, buffer] : m->buffers)
            alDeleteBuffers(1, &buffer.id);
    }
    m->wav.close();
}

bool AudioSystem::hasDevice() const {
    return m->device->output() != AudioDevice::Output::None;
}
bool AudioSystem::mixesItself() const {
    return m->device->output() == AudioDevice::Output::Loopback;
}
const std::string& AudioSystem::outputName() const {
    return m->device->name();
}
std::span<const std::int16_t> AudioSystem::lastMix() const {
    return m->mix;
}
std::uint64_t AudioSystem::framesMixed() const {
    return m->framesMixed;
}
void AudioSystem::closeWaveOut() {
    m->wav.close();
}

// ---- sources ----

void AudioSystem::attach(AudioSource& s) {
    if (std::find(m->sources.begin(), m->sources.end(), &s) == m->sources.end()) m->sources.push_back(&s);
    s.m_registered = true;
    s.m_hasLastPosition = false;
    if (s.m_alSource || !m->current()) return;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || id == 0) {
        // The mixer has a fixed number of voices; past it a source keeps time without sound.
        if (!m->warnedVoices) log::warning("audio: out of mixer voices; further sources play silently");
        m->warnedVoices = true;
        return;
    }
    s.m_alSource = id;
    s.m_applied = {};
    bind(s);
}

void AudioSystem::detach(AudioSource& s) {
    s.m_registered = false;
    if (!s.m_alSource || !m->current()) return;
    alSourceStop(s.m_alSource);
    m->stopOneShots(&s, false);
}

void AudioSystem::release(AudioSource& s) {
    if (m->current()) {
        m->stopOneShots(&s, true);
        if (s.m_alSource) alDeleteSources(1, &s.m_alSource);
    }
    s.m_alSource = 0;
    s.m_registered = false;
    s.m_system = nullptr;
    std::erase(m->sources, &s);
}

unsigned AudioSystem::bufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || clip->frames() == 0) return 0;
    auto it = m->buffers.find(clip.get());
    if (it != m->buffers.end()) {
        if (it->second.clip.lock() == clip) return it->second.id;
        alDeleteBuffers(1, &it->second.id); // an old clip that lived at the same address
        m->buffers.erase(it);
    }
    ALuint id = 0;
    alGenBuffers(1, &id);
    const std::vector<std::int16_t>& samples = clip->samples(); // waits for its render if need be
    alBufferData(id, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    m->buffers[clip.get()] = {clip, id};
    return id;
}

// A new clip only detaches the old one: the clip's buffer is made when the source first plays it,
// so a scene holding music it has not started yet never waits for the music to be rendered.
void AudioSystem::bind(AudioSource& s) {
    if (!s.m_alSource || !m->current()) return;
    alSourceStop(s.m_alSource);
    alSourcei(s.m_alSource, AL_BUFFER, 0);
}

void AudioSystem::start(AudioSource& s, double fromSeconds) {
    if (!s.m_alSource || !m->current()) return;
    alSourceStop(s.m_alSource);
    alSourcei(s.m_alSource, AL_BUFFER, static_cast<ALint>(bufferFor(s.m_bound)));
    // Settings go in before the first sample is mixed: a source started at volume 0 must not blip.
    applySettings(s, 0);
    alSourcePlay(s.m_alSource);
    if (fromSeconds > 0 && s.m_bound)
        alSourcei(s.m_alSource, AL_SAMPLE_OFFSET, static_cast<ALint>(fromSeconds * s.m_bound->sampleRate));
    if (AudioListener::pause) alSourcePause(s.m_alSource);
}

void AudioSystem::stopVoice(AudioSource& s) {
    if (!m->current()) return;
    if (s.m_alSource) alSourceStop(s.m_alSource);
    m->stopOneShots(&s, false);
}

void AudioSystem::pauseVoice(AudioSource& s, bool paused) {
    if (!m->current()) return;
    std::vector<ALuint> voices;
    if (s.m_alSource) voices.push_back(s.m_alSource);
    for (const OneShot& o : m->oneShots)
        if (o.owner == &s && o.clip) voices.push_back(o.source);
    for (ALuint v : voices) {
        if (paused)
            alSourcePause(v);
        else if (!AudioListener::pause) {
            ALint state = 0;
            alGetSourcei(v, AL_SOURCE_STATE, &state);
            if (state == AL_PAUSED) alSourcePlay(v);
        }
    }
}

void AudioSystem::seek(AudioSource& s, double seconds) {
    if (!s.m_alSource || !s.m_bound || !m->current()) return;
    alSourcei(s.m_alSource, AL_SAMPLE_OFFSET, static_cast<ALint>(seconds * s.m_bound->sampleRate));
}

void AudioSystem::playOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!m->current()) return;
    const ALuint buffer = bufferFor(clip);
    if (!buffer) return;
    OneShot* slot = nullptr;
    for (OneShot& o : m->oneShots)
        if (!o.clip) {
            slot = &o;
            break;
        }
    if (!slot && m->oneShots.size() < kMaxOneShots) {
        alGetError();
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() == AL_NO_ERROR && id) {
            m->oneShots.push_back({});
            slot = &m->oneShots.back();
            slot->source = id;
        }
    }
    if (!slot) {
        if (m->oneShots.empty()) return;
        // Every voice busy: the one-shot that started first makes room.
        slot = &*std::min_element(
            m->oneShots.begin(), m->oneShots.end(),
            [](const OneShot& a, const OneShot& b) { return a.startedFrame < b.startedFrame; });
        alSourceStop(slot->source);
    }
    slot->owner = &s;
    slot->clip = clip;
    slot->volumeScale = volumeScale;
    slot->startedFrame = m->frame;
    alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(slot->source, AL_LOOPING, AL_FALSE);
    if (s.m_alSource) applySettings(s, 0);
    const float gain = s.mute ? 0.0f : std::clamp(s.volume * volumeScale, 0.0f, 1.0f);
    alSourcef(slot->source, AL_GAIN, gain);
    alSourcef(slot->source, AL_PITCH, std::max(0.0f, s.pitch));
    alSourcef(slot->source, AL_REFERENCE_DISTANCE, std::max(1e-4f, s.minDistance));
    alSourcef(slot->source, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
    ALint relative = AL_TRUE;
    ALfloat position[3] = {0, 0, 0};
    if (s.m_alSource) {
        alGetSourcei(s.m_alSource, AL_SOURCE_RELATIVE, &relative);
        alGetSourcefv(s.m_alSource, AL_POSITION, position);
    }
    alSourcei(slot->source, AL_SOURCE_RELATIVE, relative);
    alSourcefv(slot->source, AL_POSITION, position);
    alSourcePlay(slot->source);
    if (AudioListener::pause || s.m_state == AudioSource::State::Paused) alSourcePause(slot->source);
}

void AudioSystem::applySettings(AudioSource& s, double dt) {
    const ALuint id = s.m_alSource;
    AudioSource::Applied& a = s.m_applied;
    const float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
    if (gain != a.gain) alSourcef(id, AL_GAIN, a.gain = gain);
    const float pitch = std::max(0.0f, s.pitch);
    if (pitch != a.pitch) alSourcef(id, AL_PITCH, a.pitch = pitch);
    const int looping = s.loop ? 1 : 0;
    if (looping != a.looping) alSourcei(id, AL_LOOPING, (a.looping = looping) ? AL_TRUE : AL_FALSE);
    const float minDistance = std::max(1e-4f, s.minDistance);
    if (minDistance != a.minDistance) alSourcef(id, AL_REFERENCE_DISTANCE, a.minDistance = minDistance);
    const float maxDistance = std::max(minDistance, s.maxDistance);
    if (maxDistance != a.maxDistance) alSourcef(id, AL_MAX_DISTANCE, a.maxDistance = maxDistance);

    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    const int relative = blend <= 0 ? 1 : 0;
    if (relative != a.relative) {
        alSourcei(id, AL_SOURCE_RELATIVE, (a.relative = relative) ? AL_TRUE : AL_FALSE);
        if (relative) {
            alSource3f(id, AL_POSITION, 0, 0, 0);
            alSource3f(id, AL_VELOCITY, 0, 0, 0);
        }
    }
    if (relative) return;
    // A part-3-D source sits part of the way from the listener to its object, so it pans and fades
    // less; its doppler shift scales the same way, and with its doppler level.
    const Vec3 here = s.object().position();
    const Vec3 velocity = velocityOf(here, s.m_lastPosition, s.m_hasLastPosition, dt);
    if (dt > 0 || !s.m_hasLastPosition) {
        s.m_lastPosition = here;
        s.m_hasLastPosition = true;
    }
    const Vec3 position = m->listenerPosition + (here - m->listenerPosition) * blend;
    const float doppler = blend * std::max(0.0f, s.dopplerLevel);
    const Vec3 heard = m->listenerVelocity + (velocity - m->listenerVelocity) * doppler;
    ALfloat p[3], v[3];
    toAl(position, p);
    toAl(heard, v);
    alSourcefv(id, AL_POSITION, p);
    alSourcefv(id, AL_VELOCITY, v);
}

// ---- listener ----

void AudioSystem::addListener(AudioListener& l) {
    if (std::find(m->listeners.begin(), m->listeners.end(), &l) == m->listeners.end())
        m->listeners.push_back(&l);
    l.m_hasLastPosition = false;
}

void AudioSystem::removeListener(AudioListener& l) {
    std::erase(m->listeners, &l);
}

// ---- the frame ----

void AudioSystem::onRender(World& world) {
    if (!m->current()) return;
    ++m->frame;
    const double dt = world.time().unscaledDeltaTime;

    // The ears: the most recently enabled listener; without one, the origin looking along +Z.
    Vec3 forward = Vec3::forward(), up = Vec3::up();
    m->listenerVelocity = {};
    if (!m->listeners.empty()) {
        AudioListener& l = *m->listeners.back();
        const Vec3 here = l.object().position();
        m->listenerVelocity = velocityOf(here, l.m_lastPosition, l.m_hasLastPosition, dt);
        l.m_lastPosition = here;
        l.m_hasLastPosition = true;
        m->listenerPosition = here;
        forward = l.object().forward();
        up = l.object().up();
    } else {
        m->listenerPosition = {};
    }
    ALfloat p[3], v[3], f[3], u[3];
    toAl(m->listenerPosition, p);
    toAl(m->listenerVelocity, v);
    toAl(forward, f);
    toAl(up, u);
    const ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_VELOCITY, v);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::max(0.0f, AudioListener::volume));

    // Settings, then make the mixer's play state agree with what each source wants.
    const bool paused = AudioListener::pause;
    for (AudioSource* s : m->sources) {
        if (!s->m_registered || !s->m_alSource) continue;
        s->refreshClip();
        applySettings(*s, dt);
        ALint state = 0;
        alGetSourcei(s->m_alSource, AL_SOURCE_STATE, &state);
        switch (s->m_state) {
        case AudioSource::State::Playing:
            if (paused && state == AL_PLAYING)
                alSourcePause(s->m_alSource);
            else if (!paused && state == AL_PAUSED)
                alSourcePlay(s->m_alSource);
            break;
        case AudioSource::State::Paused:
            if (state == AL_PLAYING) alSourcePause(s->m_alSource);
            break;
        case AudioSource::State::Stopped:
            if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(s->m_alSource);
            break;
        }
    }
    for (OneShot& o : m->oneShots) {
        if (!o.clip || !o.owner) continue;
        AudioSource& s = *o.owner;
        alSourcef(o.source, AL_GAIN, s.mute ? 0.0f : std::clamp(s.volume * o.volumeScale, 0.0f, 1.0f));
        alSourcef(o.source, AL_PITCH, std::max(0.0f, s.pitch));
        if (s.m_alSource) {
            ALint relative = AL_TRUE;
            ALfloat position[3] = {0, 0, 0};
            alGetSourcei(s.m_alSource, AL_SOURCE_RELATIVE, &relative);
            alGetSourcefv(s.m_alSource, AL_POSITION, position);
            alSourcei(o.source, AL_SOURCE_RELATIVE, relative);
            alSourcefv(o.source, AL_POSITION, position);
        }
        const bool hold = paused || s.m_state == AudioSource::State::Paused;
        ALint state = 0;
        alGetSourcei(o.source, AL_SOURCE_STATE, &state);
        if (hold && state == AL_PLAYING)
            alSourcePause(o.source);
        else if (!hold && state == AL_PAUSED)
            alSourcePlay(o.source);
    }

    // Headless (or with no sound card) we are the mixer's clock: mix exactly this frame's real time.
    if (mixesItself()) {
        const double want = m->carry + dt * m->device->sampleRate();
        const auto frames = static_cast<int>(std::floor(want));
        m->carry = want - frames;
        m->mix.resize(static_cast<std::size_t>(frames) * 2);
        if (frames > 0) {
            m->device->render(m->mix.data(), frames);
            m->framesMixed += static_cast<std::uint64_t>(frames);
            m->wav.write(m->mix.data(), static_cast<std::size_t>(frames));
        }
    }

    // Read back where each source is and which ones ran out.
    for (AudioSource* s : m->sources) {
        if (!s->m_registered || !s->m_alSource || !s->m_bound) continue;
        ALint state = 0;
        alGetSourcei(s->m_alSource, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) {
            ALint offset = 0;
            alGetSourcei(s->m_alSource, AL_SAMPLE_OFFSET, &offset);
            s->m_time = static_cast<double>(offset) / s->m_bound->sampleRate;
        } else if (s->m_state == AudioSource::State::Playing) {
            s->m_state = AudioSource::State::Stopped;
            s->m_time = 0;
        }
    }
    for (OneShot& o : m->oneShots) {
        if (!o.clip) continue;
        ALint state = 0;
        alGetSourcei(o.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            alSourcei(o.source, AL_BUFFER, 0);
            o.clip.reset();
            o.owner = nullptr;
        }
    }

    if (m->frame % kPurgeInterval == 0) {
        for (auto it = m->buffers.begin(); it != m->buffers.end();) {
            if (!it->second.clip.expired()) {
                ++it;
                continue;
            }
            alGetError();
            alDeleteBuffers(1, &it->second.id);
            if (alGetError() == AL_NO_ERROR)
                it = m->buffers.erase(it);
            else
                ++it; // still attached somewhere; try again later
        }
    }
}

// ---- registration ----

void registerAudioTypes() {
    registerComponent<AudioSource>("AudioSource");
    registerComponent<AudioListener>("AudioListener");
    AssetCatalogue::registerKind(
        AudioClip::kAssetType, [](const FieldSource& definition, AssetCatalogue&) -> std::shared_ptr<Asset> {
            return AudioClip::load(definition);
        });
}

} // namespace engine
