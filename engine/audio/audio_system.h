// The audio system: the world's link to OpenAL. It opens the output (a sound card, or a loopback
// mixer on headless runs and on machines without one), gives the playing AudioSources mixer voices
// (OpenAL sources) within a budget, the most audible first, and once a frame, at render time, sends
// positions, gains and the listener to the mixer.
// Headless, it also mixes each frame's worth of samples itself, optionally into a WAV file.
#pragma once

#include "engine/core/world.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class AudioSource;
class AudioListener;
class AudioClip;

struct AudioOptions {
    /// Mix through the loopback device at the frame clock instead of playing on a sound card.
    bool headless = false;
    /// Headless (implied when set): write the mixed stereo stream here, finalised on close.
    std::string waveOut;
    /// The output device by name; empty: the system's default device.
    std::string deviceName;
    int sampleRate = 44100;
    /// At most this many sources sound at once (one-shots aside). When more want to play, the
    /// most audible ones — loudest at the listener, so the nearest of equals — have the voices and
    /// the rest keep time silently until they are heard again.
    int maxVoices = 32;
};

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(AudioOptions options = {});
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void onRender(World& world) override;

    /// False when no OpenAL output could be opened at all; sources then run by the clock alone.
    bool hasDevice() const;
    /// True when this system mixes samples itself (headless, or the fallback for a missing device).
    bool mixesItself() const;
    /// The name of the opened output ("loopback" for the loopback mixer).
    const std::string& outputName() const;
    /// The stereo frames (interleaved left, right) mixed in the last frame; empty on a sound card.
    std::span<const std::int16_t> lastMix() const;
    /// Every stereo frame mixed since the start.
    std::uint64_t framesMixed() const;
    /// Finalises the WAV file now (also done on destruction).
    void closeWaveOut();

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Impl;
    struct OneShot;

    // ---- used by the components ----
    void attach(AudioSource& s);
    void detach(AudioSource& s);
    void release(AudioSource& s);
    void bind(AudioSource& s);
    void start(AudioSource& s, double fromSeconds);
    void stopVoice(AudioSource& s);
    void pauseVoice(AudioSource& s, bool paused);
    void seek(AudioSource& s, double seconds);
    void playOneShot(AudioSource& s, const std::shared_ptr<AudioClip>& clip, float volumeScale);
    void addListener(AudioListener& l);
    void removeListener(AudioListener& l);

    void applySettings(AudioSource& s, double dt);
    /// Gives the budget's voices to the most audible of the sources that want to sound.
    void assignVoices();
    bool takeVoice(AudioSource& s);
    void giveUpVoice(AudioSource& s);
    /// How loud the source arrives at the listener, by its volume and the roll-off.
    float audibility(const AudioSource& s) const;
    /// Puts a one-shot voice where its source is heard.
    void placeOneShot(unsigned voice, const AudioSource& s);
    unsigned bufferFor(const std::shared_ptr<AudioClip>& clip);

    std::unique_ptr<Impl> m;
};

/// Registers AudioSource, AudioListener and the "clip" asset kind; safe to call more than once.
void registerAudioTypes();

} // namespace engine
