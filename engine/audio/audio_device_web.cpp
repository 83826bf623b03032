// The browser's sound output for AudioDevice: emscripten's OpenAL on Web Audio, which has one
// device and no loopback mixer. The page starts the audio context on the player's first touch.
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace engine {
namespace {

// Shared by every AudioDevice: the context makeCurrent last switched to, or null once a device
// that had a context is destroyed.
ALCcontext* g_currentContext = nullptr;

} // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(const AudioOptions& options) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    // The tests short-circuit, so a headless or waveOut run never opens the browser's device; it
    // still gets an object, with output None, whose makeCurrent returns false.
    if (options.headless || !options.waveOut.empty() || !d->openSpeaker(options.deviceName))
        log::warning("audio: the browser gave no sound output; sounds run without output");
    return d;
}

bool AudioDevice::openSpeaker(const std::string& name) {
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        // The members are not set yet, so the destructor would not close this device.
        alcCloseDevice(device);
        return false;
    }
    m_device = device;
    m_context = context;
    m_output = Output::Speaker;
    m_name = "browser";
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    // A frequency still at 0 leaves the default of 44100.
    if (frequency > 0) m_sampleRate = frequency;
    return true;
}

bool AudioDevice::openLoopback(int) {
    return false;
}

AudioDevice::~AudioDevice() {
    if (m_context) {
        // The context is detached before it is destroyed, and the device closes last. With the
        // pointer nulled, another AudioDevice switches its own context back in at its next
        // makeCurrent.
        alcMakeContextCurrent(nullptr);
        g_currentContext = nullptr;
        alcDestroyContext(static_cast<ALCcontext*>(m_context));
    }
    if (m_device) alcCloseDevice(static_cast<ALCdevice*>(m_device));
}

bool AudioDevice::makeCurrent() {
    if (!m_context) return false;
    if (g_currentContext != m_context) {
        g_currentContext = static_cast<ALCcontext*>(m_context);
        alcMakeContextCurrent(g_currentContext);
    }
    return true;
}

// Leaves the caller's buffer untouched.
void AudioDevice::render(std::int16_t*, int) {}

} // namespace engine
