// AudioSource and AudioListener. A source always keeps its own playing state and position; with a
// device the mixer is the clock (the system reads the position back each frame), without one the
// source advances itself by real frame time × pitch, so game logic behaves the same either way.
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/field_source.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::~AudioSource() {
    if (m_system) m_system->release(*this);
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("dopplerLevel", &AudioSource::dopplerLevel)
        .field("spatialBlend", &AudioSource::spatialBlend);
    // The position as a field: authored or set while stopped it is where play starts, so copies
    // keep it; the running position of a playing source is not copied (a copy starts stopped).
    FieldInfo position;
    position.name = "time";
    position.read = [](void* obj, const FieldSource& s) {
        float v = 0;
        readField(v, s);
        static_cast<AudioSource*>(obj)->setTime(v);
    };
    position.copy = [](const void* from, void* to, const RefRemap&) {
        const auto* original = static_cast<const AudioSource*>(from);
        if (original->m_state == State::Stopped) static_cast<AudioSource*>(to)->setTime(original->time());
    };
    position.get = [](const void* obj) -> std::optional<Scalar> {
        return Scalar(static_cast<const AudioSource*>(obj)->time());
    };
    t.info().fields.push_back(std::move(position));
    // Readable by scenarios ("expect field PATH AudioSource.isPlaying == true"), never authored.
    FieldInfo playing;
    playing.name = "isPlaying";
    playing.read = [](void*, const FieldSource& s) { s.fail("no value: isPlaying is read-only"); };
    playing.copy = [](const void*, void*, const RefRemap&) {};
    playing.get = [](const void* obj) -> std::optional<Scalar> {
        return Scalar(static_cast<const AudioSource*>(obj)->isPlaying());
    };
    t.info().fields.push_back(std::move(playing));
    t.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop).op("Pause", &AudioSource::pause);
    t.op("UnPause", &AudioSource::unPause);
}

void AudioSource::refreshClip() {
    if (!clipChanged()) return;
    const bool hadClip = m_bound != nullptr;
    if (m_state != State::Stopped) {
        if (deviceDriven()) m_system->stopVoice(*this);
        m_state = State::Stopped;
    }
    if (hadClip) m_time = 0;
    m_bound = clip;
    if (deviceDriven()) m_system->bind(*this);
}

void AudioSource::play() {
    refreshClip();
    if (!m_bound || m_bound->frames() == 0) {
        m_state = State::Stopped;
        return;
    }
    // A position set while stopped is where play starts; a replay of a playing clip starts over.
    double from = m_state == State::Stopped ? m_time : 0.0;
    if (from < 0 || from >= m_bound->length()) from = 0;
    m_state = State::Playing;
    m_time = from;
    if (deviceDriven()) m_system->start(*this, from);
}

void AudioSource::stop() {
    refreshClip();
    m_state = State::Stopped;
    m_time = 0;
    if (deviceDriven()) m_system->stopVoice(*this);
}

void AudioSource::pause() {
    refreshClip();
    if (m_state != State::Playing) return;
    m_state = State::Paused;
    if (deviceDriven()) m_system->pauseVoice(*this, true);
}

void AudioSource::unPause() {
    refreshClip();
    if (m_state != State::Paused) return;
    m_state = State::Playing;
    if (deviceDriven()) m_system->pauseVoice(*this, false);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->frames() == 0) return;
    if (m_system && isActiveAndEnabled()) m_system->playOneShot(*this, oneShot, volumeScale);
}

bool AudioSource::isPlaying() const {
    return !clipChanged() && m_state == State::Playing;
}

float AudioSource::time() const {
    if (clipChanged() && m_bound) return 0; // the new clip would start from its beginning
    return static_cast<float>(m_time);
}

void AudioSource::setTime(float seconds) {
    refreshClip();
    double t = std::max(0.0, static_cast<double>(seconds));
    if (m_bound) {
        const double length = m_bound->length();
        if (t >= length) t = std::max(0.0, length - 1.0 / m_bound->sampleRate); // the last sample
    }
    m_time = t;
    if (deviceDriven() && m_state != State::Stopped) m_system->seek(*this, t);
}

void AudioSource::advance(double seconds) {
    if (m_state != State::Playing || seconds <= 0) return;
    const double length = m_bound ? m_bound->length() : 0.0;
    if (length <= 0) {
        m_state = State::Stopped;
        m_time = 0;
        return;
    }
    m_time += seconds;
    if (m_time < length) return;
    if (loop) {
        m_time = std::fmod(m_time, length);
    } else {
        m_state = State::Stopped;
        m_time = 0;
    }
}

void AudioSource::onEnable() {
    if (!m_system) m_system = world().system<AudioSystem>();
    if (m_system) m_system->attach(*this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    if (m_system) m_system->detach(*this);
}

void AudioSource::update() {
    refreshClip();
    if (deviceDriven() || AudioListener::pause) return;
    advance(static_cast<double>(engine::time().unscaledDeltaTime) * std::max(0.0f, pitch));
}

void AudioSource::onDestroy() {
    if (m_system) m_system->release(*this);
    m_system = nullptr;
}

// ---- listener ----

AudioListener::~AudioListener() {
    if (m_system) m_system->removeListener(*this);
}

void AudioListener::describe(TypeBuilder<AudioListener>& t) {
    t.staticField("volume", &AudioListener::volume).staticField("pause", &AudioListener::pause);
}

void AudioListener::onEnable() {
    if (!m_system) m_system = world().system<AudioSystem>();
    if (m_system) m_system->addListener(*this);
}

void AudioListener::onDisable() {
    if (m_system) m_system->removeListener(*this);
}

void AudioListener::onDestroy() {
    if (m_system) m_system->removeListener(*this);
    m_system = nullptr;
}

} // namespace engine
