// Fuzz target: an asset file's text, loaded over the shipped assets (so it may name them, or
// redefine them) through every registered kind's loader; textures and meshes are generated as
// they load, and the clips it defines are synthesised while the input's sound budget lasts.
#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/scene/content_catalogue.h"
#include "engine/scene/json_source.h"
#include "fuzz/fuzz_world.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Samples one input may synthesise: a few seconds of a handful of voices, so that one input
// stays well under a second and a long clip costs its budget instead of the run's time.
constexpr double kSampleBudget = 2'000'000;

// An upper bound of the samples the synthesiser writes for a patch: the clip and, per voice, its
// buffer plus every note's own length.
double renderWork(const engine::SynthPatch& patch) {
    const double frames = static_cast<double>(engine::synthFrames(patch));
    const double rate = patch.sampleRate > 0 ? patch.sampleRate : engine::kSynthSampleRate;
    const double secondsPerBeat = 60.0 / (patch.tempo > 0 ? patch.tempo : 120.0);
    double work = frames;
    for (const engine::SynthVoice& voice : patch.voices) {
        work += frames;
        for (const engine::SynthNote& note : voice.notes)
            work += static_cast<double>(note.beats) * secondsPerBeat * rate;
    }
    return work;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startInput();
    const engine::AssetCatalogue& shipped = fuzz::shippedAssets();
    engine::World world;
    world.assets() = shipped;
    std::vector<std::unique_ptr<engine::JsonDocument>> docs;
    try {
        docs.push_back(engine::parseJsonDocument(fuzz::text(data, size), "fuzz/assets/fuzz.json"));
    } catch (const engine::LoadError&) {
        return 0;
    }
    std::string error;
    engine::loadAssetDocuments(world, docs, error); // what loaded before an error stays, as in the game

    double budget = kSampleBudget;
    for (const auto& clip : world.assets().all<engine::AudioClip>()) {
        if (shipped.find<engine::AudioClip>(clip->name) == clip || !clip->patch()) continue;
        const double work = renderWork(*clip->patch());
        if (work > budget) continue;
        budget -= work;
        (void)clip->samples();
    }
    for (const auto& model : world.assets().all<engine::Model>())
        (void)model->bounds();
    return 0;
}
