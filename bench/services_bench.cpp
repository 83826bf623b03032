// Costs of the services during play: a frame of a world whose only work is the commercial break
// (its sequence waiting, and every few seconds a break shown, hidden and paid into the save), beside
// the same world without it; and one analytics event appended to the event file (one JSON line,
// flushed, with the file's turn past 1 MB included as it comes).
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "game/services/commercial_ad.h"
#include "game/services/register_services_types.h"
#include "kits/analytics/analytics_agent.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

std::filesystem::path scratch(const char* what) {
    return std::filesystem::temp_directory_path() /
           (std::string("motocity-") + what + "-bench-" + std::to_string(std::random_device{}()));
}

void runRidingFrames(benchmark::State& state, bool withBreak) {
    engine::log::setQuiet(true);
    const auto dir = scratch("break");
    {
        engine::PreferenceStore store(dir);
        engine::PreferenceStore::setCurrent(&store);
        game::registerServicesTypes();
        engine::World world;
        engine::SceneObject* holder = world.createObject("CommercialBreak");
        engine::SceneObject* panel = world.createObject("CommercialBreakPanel", holder);
        panel->setActive(false);
        if (withBreak) {
            auto* ad = holder->addComponent<game::CommercialAd>();
            ad->commercialBreakPanel = panel;
            ad->adsDelay = 1; // a break every five seconds: the waits, the panel and the payment all count
        }
        for (auto _ : state)
            world.runFrame(1.0 / 60);
        engine::PreferenceStore::setCurrent(nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void BM_FrameWithCommercialBreak(benchmark::State& state) {
    runRidingFrames(state, true);
}
BENCHMARK(BM_FrameWithCommercialBreak);

void BM_FrameWithoutCommercialBreak(benchmark::State& state) {
    runRidingFrames(state, false);
}
BENCHMARK(BM_FrameWithoutCommercialBreak);

void BM_AnalyticsEventToFile(benchmark::State& state) {
    engine::log::setQuiet(true);
    const auto dir = scratch("events");
    auto& agent = kits::analytics::AnalyticsAgent::shared();
    agent.reset();
    agent.start(dir);
    int i = 0;
    for (auto _ : state)
        agent.logEvent("Rules Level Button", "Level", ++i);
    state.counters["rotated"] = std::filesystem::exists(dir / "events.1.jsonl") ? 1 : 0;
    agent.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_AnalyticsEventToFile);

} // namespace
