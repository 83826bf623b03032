// AudioClip: a shared sound asset, mono 16-bit samples that audio sources play. Clips are made by
// our own synthesiser from the parameters authored in content/assets. Loading a clip only reads
// its parameters: the samples are rendered on one background thread in the order clips were made,
// and whoever asks for a clip's samples first (a source about to play it) renders it at once or
// waits for the render in progress. Start-up never waits for music the first scene does not play.
// With a cache directory set (clip_cache.h), a clip rendered once is read back from disk.
#pragma once

#include "engine/audio/synth.h"
#include "engine/core/assets.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace engine {

class FieldSource;

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetType = "clip";

    AudioClip() = default;
    AudioClip(std::string clipName, std::vector<std::int16_t> clipSamples, int rate = kSynthSampleRate);

    /// A clip of `patch`, rendered in the background (see the top of this file).
    static std::shared_ptr<AudioClip> synthesize(std::string name, const SynthPatch& patch);
    /// Builds a clip from an authored "clip" definition (see audio_clip.cpp for its shape); throws
    /// LoadError naming the place in the file when a setting is unknown or of the wrong type.
    static std::shared_ptr<AudioClip> load(const FieldSource& definition);
    /// Reads the synthesiser parameters of a "clip" definition without rendering them.
    static SynthPatch readPatch(const FieldSource& definition);

    /// The sound, rendered first if it is not yet (safe from any thread).
    const std::vector<std::int16_t>& samples() const;
    /// How many samples the clip has, known without rendering it.
    std::size_t frames() const { return m_frames; }
    /// The parameters the clip renders from; null for a clip made from samples.
    const SynthPatch* patch() const { return m_patch.get(); }
    /// Whether clips made from now on render ahead on the background thread (the default). Off,
    /// each clip renders on the thread that first asks for its samples: the fuzz targets keep
    /// every input's work on one thread and bounded by what the input itself plays.
    static void setRenderAhead(bool on);
    /// Seconds of sound at the clip's own rate.
    float length() const { return sampleRate > 0 ? static_cast<float>(m_frames) / sampleRate : 0.0f; }

    int sampleRate = kSynthSampleRate;
    /// The clip was made to loop seamlessly (sources still choose whether to loop).
    bool loopable = false;

private:
    friend class ClipRenderer;
    /// Renders now unless another thread has; false if `stop` cut the render short.
    bool render(const std::stop_token& stop) const;

    std::shared_ptr<const SynthPatch> m_patch; // null for clips made from samples
    std::size_t m_frames = 0;
    mutable std::mutex m_renderMutex;
    mutable std::atomic<bool> m_ready{false};
    mutable std::vector<std::int16_t> m_samples;
};

} // namespace engine
