// Opening OpenAL outputs. This machine class has no sound card, and OpenAL Soft's default device
// then fails outright, so a sound card is opened by name and, failing that, we mix through the
// loopback device into a discarded buffer: sources still play, end and loop on the frame clock.
// Headless runs use the loopback device from the start; it mixes a second of audio in milliseconds.
#define AL_ALEXT_PROTOTYPES 1
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

ALCcontext* g_currentContext = nullptr;

// OpenAL Soft allows 256 sources unless asked; a street of bikes with four engine recordings
// each, plus the interface, wants headroom.
constexpr ALCint kSources = 512;

ALCdevice* asDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* asContext(void* p) {
    return static_cast<ALCcontext*>(p);
}

// While probing for a sound card, the sound libraries below OpenAL print their own findings straight to
// stderr (eight lines on a machine without one). Our one warning says what matters, so their lines go to
// /dev/null for the probe only; with --verbose they stay.
class QuietStderr {
public:
    explicit QuietStderr(bool quiet) {
        if (!quiet) return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (m_saved < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
};

} // namespace

std::unique_ptr<AudioDevice> AudioDevice::open(const AudioOptions& options) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    const int rate = options.sampleRate > 0 ? options.sampleRate : 44100;
    if (options.headless || !options.waveOut.empty()) {
        if (!d->openLoopback(rate))
            log::warning("audio: the loopback mixer is not available; sounds run without output");
        return d;
    }
    std::string name = options.deviceName;
    bool opened = false;
    {
        QuietStderr quiet(!log::verbose());
        if (name.empty()) {
            const ALCchar* def = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
            name = def ? def : "";
        }
        opened = d->openSpeaker(name);
    }
    if (opened) return d;
    // OpenAL Soft's null output exists only when its backend list allows it (ALSOFT_DRIVERS=null).
    if (d->openSpeaker("No Output")) {
        log::warning("audio: cannot open the sound device \"" + name + "\"; playing to no output");
        return d;
    }
    if (d->openLoopback(rate)) {
        log::warning("audio: cannot open the sound device \"" + name + "\"; mixing to no output");
        return d;
    }
    log::warning("audio: cannot open the sound device \"" + name +
                 "\" nor a loopback mixer; sounds run without output");
    return d;
}

bool AudioDevice::openSpeaker(const std::string& name) {
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device) return false;
    const ALCint attributes[] = {ALC_MONO_SOURCES, kSources, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    m_device = device;
    m_context = context;
    m_output = Output::Speaker;
    const ALCchar* opened = alcGetString(device, ALC_DEVICE_SPECIFIER);
    m_name = opened ? opened : name;
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    if (frequency > 0) m_sampleRate = frequency;
    return true;
}

bool AudioDevice::openLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return false;
    if (!alcIsRenderFormatSupportedSOFT(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return false;
    }
    // Plain stereo panning: no head-related filtering, so a mix is the same on every machine. We
    // take floats and round them ourselves: OpenAL's 16-bit output adds dither (silence is never
    // zero) and a look-ahead limiter (every change is heard a frame late).
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_MONO_SOURCES,
                                 kSources,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    m_device = device;
    m_context = context;
    m_output = Output::Loopback;
    m_name = "loopback";
    m_sampleRate = sampleRate;
    return true;
}

AudioDevice::~AudioDevice() {
    if (m_context) {
        if (g_currentContext == asContext(m_context) || alcGetCurrentContext() == asContext(m_context)) {
            alcMakeContextCurrent(nullptr);
            g_currentContext = nullptr;
        }
        alcDestroyContext(asContext(m_context));
    }
    if (m_device) alcCloseDevice(asDevice(m_device));
}

bool AudioDevice::makeCurrent() {
    if (!m_context) return false;
    // Several worlds (tests) may each hold an output; only switch when another one was current.
    if (g_currentContext != asContext(m_context)) {
        alcMakeContextCurrent(asContext(m_context));
        g_currentContext = asContext(m_context);
    }
    return true;
}

void AudioDevice::render(std::int16_t* out, int frames) {
    if (m_output != Output::Loopback || frames <= 0) return;
    m_floats.resize(static_cast<std::size_t>(frames) * 2);
    alcRenderSamplesSOFT(asDevice(m_device), m_floats.data(), frames);
    for (std::size_t i = 0; i < m_floats.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(m_floats[i], -1.0f, 1.0f) * 32767.0f));
}

} // namespace engine
