// AudioDevice (internal to engine/audio): one OpenAL output and its context. It hides which kind
// of output was opened: a sound card by name, or the loopback mixer that headless runs and
// machines without a sound card use. OpenAL types stay in the .cpp, as for all of engine/audio.
#pragma once

#include "engine/audio/audio_system.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDevice {
public:
    enum class Output { None, Speaker, Loopback };

    /// Opens what `options` ask for; a sound card that cannot be opened falls back to the loopback
    /// mixer with one warning line. Never fails: at worst the output is None (also one warning).
    static std::unique_ptr<AudioDevice> open(const AudioOptions& options);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Output output() const { return m_output; }
    const std::string& name() const { return m_name; }
    int sampleRate() const { return m_sampleRate; }
    /// Makes this output's context the one OpenAL calls go to; false when there is none.
    bool makeCurrent();
    /// Loopback only: mixes `frames` stereo 16-bit frames into `out`.
    void render(std::int16_t* out, int frames);

private:
    AudioDevice() = default;
    bool openSpeaker(const std::string& name);
    bool openLoopback(int sampleRate);

    Output m_output = Output::None;
    std::string m_name;
    int m_sampleRate = 44100;
    void* m_device = nullptr;  // ALCdevice*
    void* m_context = nullptr; // ALCcontext*
    std::vector<float> m_floats;
};

} // namespace engine
