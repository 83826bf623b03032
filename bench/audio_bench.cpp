// Rendering the game's music: the longest clips the synthesiser makes, and the ones a starting
// scene may wait for. The patches are read from the shipped content/assets/music.json.
#include "engine/audio/audio_clip.h"
#include "engine/scene/json_source.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

using namespace engine;

SynthPatch musicPatch(const std::string& name) {
    auto doc = readJsonDocument(std::string(MOTOCITY_CONTENT_DIR) + "/assets/music.json", "music.json");
    for (const JsonValue& def : *doc->root().find("assets"))
        if (const JsonValue* n = def.find("name"); n && n->string() == name)
            return AudioClip::readPatch(JsonSource(*doc, def, nullptr));
    throw std::runtime_error("no clip " + name + " in music.json");
}

void BM_RenderMusic(benchmark::State& state, const std::string& name) {
    const SynthPatch patch = musicPatch(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderSynth(patch));
    state.counters["seconds_of_sound"] = synthDuration(patch);
}
BENCHMARK_CAPTURE(BM_RenderMusic, MenuMusic, std::string("MenuMusic"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderMusic, RideMusic, std::string("RideMusic"))->Unit(benchmark::kMillisecond);

} // namespace
