// Frame-loop costs: the per-component price of an every-frame call and the fixed cost of a frame.
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void update() override { angle += engine::time().deltaTime; }
};

void BM_EveryFrameCallPerComponent(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.createObject("s")->addComponent<Spinner>();
    world.runFrame(1.0 / 60);
    for (auto _ : state)
        world.runFrame(1.0 / 60);
    // Seconds per component call, so the figure reads directly against the goal.
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryFrameCallPerComponent)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EmptySceneFrame(benchmark::State& state) {
    engine::World world;
    for (auto _ : state)
        world.runFrame(1.0 / 60);
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kNanosecond);

} // namespace
