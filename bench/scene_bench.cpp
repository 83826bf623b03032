// Scene loading at the size of our biggest levels: 5,000 objects with transforms, components,
// plain fields and references by path and by id, read, checked and attached to a fresh world.
// The scene file is generated once into a temporary content folder.
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/content_catalogue.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace engine;

class BenchMover : public Component {
public:
    float speed = 0;
    int laps = 0;
    std::string label;
    Vec3 axis;
    Ref<SceneObject> target;
    Ref<BenchMover> peer;
    static void describe(TypeBuilder<BenchMover>& t) {
        t.field("speed", &BenchMover::speed);
        t.field("laps", &BenchMover::laps);
        t.field("label", &BenchMover::label);
        t.field("axis", &BenchMover::axis);
        t.field("target", &BenchMover::target);
        t.field("peer", &BenchMover::peer);
    }
    void onCreate() override { laps += 1; }
};

class BenchMarker : public Component {
public:
    Color tint;
    bool lit = false;
    std::vector<Ref<SceneObject>> waypoints;
    static void describe(TypeBuilder<BenchMarker>& t) {
        t.field("tint", &BenchMarker::tint);
        t.field("lit", &BenchMarker::lit);
        t.field("waypoints", &BenchMarker::waypoints);
    }
};

// 1,000 groups of a root, three children and one grandchild: 5,000 objects, each with a mover;
// every other object also carries a marker with a list of three references.
std::filesystem::path writeBigScene() {
    auto dir = std::filesystem::temp_directory_path() / ("motocity-scene-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Big.json");
    constexpr int kGroups = 1000;
    int serial = 0;
    auto object = [&](const std::string& name, int group, const std::string& target, bool marker) {
        int n = serial++;
        std::string o =
            "{\"name\": \"" + name + "\", \"id\": \"o" + std::to_string(n) + "\", \"tag\": \"Untagged\",\n";
        o += " \"transform\": {\"position\": [" + std::to_string(n % 97) + ", 0.5, " + std::to_string(group) +
             "], \"rotation\": [0, " + std::to_string(n % 360) + ", 0], \"scale\": [1, 1, 1]},\n";
        o += " \"components\": [{\"type\": \"BenchMover\", \"speed\": 2.5, \"laps\": 3, \"label\": \"m" +
             std::to_string(n) + "\", \"axis\": [0, 1, 0], \"target\": \"" + target + "\", \"peer\": \"#o" +
             std::to_string((n * 7919) % (kGroups * 5)) + "\"}";
        if (marker)
            o += ",\n  {\"type\": \"BenchMarker\", \"tint\": \"#FFAA00\", \"lit\": true, \"waypoints\": "
                 "[\"/G" +
                 std::to_string(group) + "\", \"#o" + std::to_string((n + 13) % (kGroups * 5)) + "\", \"/G" +
                 std::to_string((group + 1) % kGroups) + "/A\"]}";
        o += "]";
        return o;
    };
    out << "{\"objects\": [\n";
    for (int g = 0; g < kGroups; ++g) {
        std::string root = "/G" + std::to_string(g);
        out << (g ? ",\n" : "") << object("G" + std::to_string(g), g, root + "/B", false)
            << ",\n \"children\": [\n";
        out << "  " << object("A", g, root, true) << "},\n";
        out << "  " << object("B", g, root + "/A", false) << ", \"children\": [\n";
        out << "    " << object("Leaf", g, root + "/B", true) << "}]},\n";
        out << "  " << object("C", g, root + "/B/Leaf", false) << "}]}";
    }
    out << "\n]}\n";
    return dir;
}

// The generated folder goes away when the benchmark program ends.
struct BigSceneFolder {
    std::filesystem::path dir = writeBigScene();
    ~BigSceneFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_LoadScene5000(benchmark::State& state) {
    registerComponent<BenchMover>("BenchMover");
    registerComponent<BenchMarker>("BenchMarker");
    log::setQuiet(true);
    static const BigSceneFolder folder;
    ContentCatalogue catalogue(folder.dir);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        std::string error;
        auto prepared = catalogue.prepare(*world, "Big", error);
        if (!prepared) {
            state.SkipWithError(error.c_str());
            break;
        }
        prepared->instantiate(*world);
        benchmark::DoNotOptimize(world->roots().data());
        state.PauseTiming();
        world.reset(); // tearing the scene down is not part of loading it
        state.ResumeTiming();
    }
    state.counters["objects"] = 5000;
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
