// Costs of the save store's two write paths: the every-frame save of a value that did not change (a map
// lookup, no SQL) and a real change (one autocommit write to the WAL), on a store in a temp directory.
#include "engine/core/log.h"
#include "engine/store/preference_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

// A store on disk with as many keys as a well-played save holds, removed afterwards.
class BenchStore {
public:
    BenchStore()
        : m_dir(std::filesystem::temp_directory_path() /
                ("motocity-store-bench-" + std::to_string(std::random_device{}()))),
          m_store(prepare(m_dir)) {
        for (int i = 0; i < 64; ++i)
            m_store.setInt("Level" + std::to_string(i) + "Stars", i % 4);
    }
    ~BenchStore() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    engine::PreferenceStore& store() { return m_store; }

private:
    static const std::filesystem::path& prepare(const std::filesystem::path& dir) {
        engine::log::setQuiet(true);
        return dir;
    }
    std::filesystem::path m_dir;
    engine::PreferenceStore m_store;
};

void BM_StoreUnchangedWrite(benchmark::State& state) {
    BenchStore bench;
    engine::PreferenceStore& store = bench.store();
    store.setFloat("MusicVolume", 0.8f);
    for (auto _ : state)
        store.setFloat("MusicVolume", 0.8f);
    if (store.commitCount() != 65) state.SkipWithError("an unchanged write reached the disk");
}
BENCHMARK(BM_StoreUnchangedWrite);

void BM_StoreChangedWrite(benchmark::State& state) {
    BenchStore bench;
    engine::PreferenceStore& store = bench.store();
    if (!store.persistent()) state.SkipWithError("store is not on disk");
    int coins = 0;
    for (auto _ : state)
        store.setInt("Coins", ++coins);
    state.counters["commits"] = static_cast<double>(store.commitCount());
}
BENCHMARK(BM_StoreChangedWrite);

} // namespace
