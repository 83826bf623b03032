// AudioClip: a shared sound asset, mono 16-bit samples that audio sources play. Clips are made by
// our own synthesiser from the parameters authored in content/assets, at load time.
#pragma once

#include "engine/audio/synth.h"
#include "engine/core/assets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FieldSource;

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetType = "clip";

    AudioClip() = default;
    AudioClip(std::string clipName, std::vector<std::int16_t> clipSamples, int rate = kSynthSampleRate);

    /// Renders `patch` into a new clip.
    static std::shared_ptr<AudioClip> synthesize(std::string name, const SynthPatch& patch);
    /// Builds a clip from an authored "clip" definition (see audio_clip.cpp for its shape); throws
    /// LoadError naming the place in the file when a setting is unknown or of the wrong type.
    static std::shared_ptr<AudioClip> load(const FieldSource& definition);
    /// Reads the synthesiser parameters of a "clip" definition without rendering them.
    static SynthPatch readPatch(const FieldSource& definition);

    /// Seconds of sound at the clip's own rate.
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }

    /// Fixed once a source has played the clip: the mixer keeps its own copy.
    std::vector<std::int16_t> samples;
    int sampleRate = kSynthSampleRate;
    /// The clip was made to loop seamlessly (sources still choose whether to loop).
    bool loopable = false;
};

} // namespace engine
