// Costs of the save store: the every-frame save of a value that did not change (a map lookup, no SQL), a
// real change (one autocommit write to the WAL), a purchase's three keys as three writes or as one group,
// and a backup of a save that holds every item of the game, on stores in temp directories.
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

// A purchase: the coins, the ownership flag and the selection.
void writePurchase(engine::PreferenceStore& store, int n) {
    store.setInt("Coins", 100000 - n);
    store.setInt("Car" + std::to_string(n % 15), n);
    store.setInt("SelectedBike", n % 15);
}

void BM_StorePurchaseAsSingleWrites(benchmark::State& state) {
    BenchStore bench;
    int n = 0;
    for (auto _ : state)
        writePurchase(bench.store(), ++n);
}
BENCHMARK(BM_StorePurchaseAsSingleWrites);

void BM_StorePurchaseAsOneGroup(benchmark::State& state) {
    BenchStore bench;
    int n = 0;
    for (auto _ : state) {
        auto group = bench.store().group();
        writePurchase(bench.store(), ++n);
    }
}
BENCHMARK(BM_StorePurchaseAsOneGroup);

// Every bike, rider and outfit piece bought and every bike painted: the largest save the game writes.
void fillWholeSave(engine::PreferenceStore& store) {
    auto group = store.group();
    for (int bike = 0; bike < 15; ++bike) {
        const std::string b = std::to_string(bike);
        store.setInt("Car" + b, 1);
        for (int item = 1; item <= 6; ++item) {
            const std::string i = std::to_string(item);
            if (item <= 4) store.setInt("CheckBodyTaxture" + b + i, 1);
            store.setInt("CheckBodyColor" + b + i, 1);
            if (item <= 4) store.setInt("CheckWheelColor" + b + i, 1);
        }
        for (const char* k : {"BikeTaxture", "BikeColor", "WheelColor", "ColorTaxture"})
            store.setInt(k + b, 1);
        store.setString("BikeBody" + b, "D81E1EFF");
        store.setString("BikeWheel" + b, "1C1C1EFF");
    }
    for (const char* piece : {"Shirt", "Pent", "Skin", "Helmet", "Elbow", "Knee", "Glove", "Shoes"}) {
        for (int item = 1; item <= 4; ++item)
            store.setInt(piece + std::to_string(item), 1);
        store.setInt(std::string(piece) + "No", 2);
    }
    for (int rider = 0; rider < 5; ++rider)
        store.setInt("Char" + std::to_string(rider), 1);
    store.setFloat("Sound", 0.8f);
    store.setFloat("Music", 0.6f);
    store.setString("DailyRewardLastClaim", "1800000000");
}

void BM_StoreBackupOfAWholeSave(benchmark::State& state) {
    BenchStore bench;
    fillWholeSave(bench.store());
    std::string why;
    for (auto _ : state) {
        if (!bench.store().backup(why)) state.SkipWithError(why.c_str());
    }
    state.counters["keys"] = static_cast<double>(bench.store().entries().size());
}
BENCHMARK(BM_StoreBackupOfAWholeSave)->Unit(benchmark::kMillisecond);

} // namespace
