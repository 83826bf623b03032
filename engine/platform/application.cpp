// The application shell: flags, store, content, platform and systems, then the main loop or a
// scenario. Exit codes: 0 fine, 1 a scenario expectation failed, 2 bad input or a missing device.
#include "engine/platform/application.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_cache.h"
#include "engine/core/binding.h"
#include "engine/core/device_memory.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/threads.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/browser.h"
#include "engine/platform/command_line.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/platform/scenario.h"
#include "engine/platform/scene_listing.h"
#include "engine/platform/scripted_input.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/components.h"
#include "engine/render/layout_check.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <thread>

namespace engine {
namespace {

/// Step (2) of the frame: hands the frame's pointer events and key edges to the UI.
class InputToUi final : public WorldSystem {
public:
    void onInput(World& world) override {
        UiSystem* ui = world.system<UiSystem>();
        if (!ui) return;
        const Input& in = Input::get();
        ui->setWindowSize(in.windowSize());
        for (const PointerEvent& e : in.pointerEvents()) {
            switch (e.kind) {
            case PointerEvent::Kind::Down:
                ui->pointerDown(e.id, e.position, e.touchIndex);
                break;
            case PointerEvent::Kind::Move:
                ui->pointerMove(e.id, e.position);
                break;
            case PointerEvent::Kind::Up:
                ui->pointerUp(e.id, e.position, e.touchIndex);
                break;
            }
        }
        // Controller buttons arrive as keys named "pad_..."; the UI tells them apart.
        for (const std::string& k : in.keysDown())
            ui->keyDown(k);
        for (const std::string& k : in.keysUp())
            ui->keyUp(k);
    }
};

/// A fixed-size uniform sample of a series (every value while there are fewer than it holds), so a
/// run of any length costs the same memory and the figures of a benchmark's run are exact.
class ReservoirSample {
public:
    ReservoirSample() { m_values.reserve(kSize); }
    void add(double value) {
        ++m_count;
        if (m_values.size() < kSize) {
            m_values.push_back(value);
        } else {
            // Each value so far stays in the sample with the same chance, drawn from a generator of
            // its own so the game's random numbers are untouched.
            const std::uint64_t slot = m_pick() % m_count;
            if (slot < kSize) m_values[slot] = value;
        }
    }
    std::uint64_t count() const { return m_count; }
    std::vector<double> sorted() const {
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        return v;
    }

private:
    static constexpr std::size_t kSize = 1 << 16; // 512 KB; longer than any benchmark's run
    std::vector<double> m_values;
    std::uint64_t m_count = 0;
    std::mt19937_64 m_pick{20261231};
};

/// Frame times of a run, for --timings: what the benchmarks read.
class FrameTimings {
public:
    /// CPU time this thread has used, in milliseconds (0 where the system cannot tell).
    static double threadCpuMs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
        timespec t{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#endif
        return 0;
    }
    /// The main thread's CPU time from one frame's start to the next: the work and the wait.
    void addCpu(double ms) {
        m_cpuMs.add(ms);
    }
    void add(std::chrono::steady_clock::duration d) {
        // The wall clock of the first frame on screen: a benchmark that noted when it started the
        // process subtracts it to get the time from exec to the first picture.
        if (m_ms.count() == 0)
            m_firstShown =
                std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
        m_ms.add(std::chrono::duration<double, std::milli>(d).count());
    }
    /// GPU texture memory of the last frame drawn.
    void setTextureBytes(long long bytes) {
        m_textureBytes = bytes;
    }
    void print() const {
        const std::vector<double> v = m_ms.sorted();
        auto at = [&](double q) { return v.empty() ? 0.0 : v[static_cast<std::size_t>(q * (v.size() - 1))]; };
        const double mean =
            v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
        std::printf(
            "frames: %llu\nframe time median: %.3f ms\nframe time p95: %.3f ms\nframe time mean: %.3f ms\n"
            "peak resident memory: %ld MB\n",
            static_cast<unsigned long long>(m_ms.count()), at(0.5), at(0.95), mean, peakResidentMB());
        if (!v.empty()) std::printf("first frame shown at: %.3f ms since the epoch\n", m_firstShown);
        std::printf("texture memory at exit: %.1f KB\n", static_cast<double>(m_textureBytes) / 1024);
        const std::vector<double> cpu = m_cpuMs.sorted();
        if (!cpu.empty())
            std::printf("main thread cpu per frame median: %.3f ms\n", cpu[(cpu.size() - 1) / 2]);
    }

private:
    static long peakResidentMB() {
        // VmHWM is the high-water mark of resident memory; Linux only, 0 elsewhere.
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
        return 0;
    }
    ReservoirSample m_ms;
    ReservoirSample m_cpuMs;
    double m_firstShown = 0;
    long long m_textureBytes = 0;
};

/// What the frame loop needs, on the heap: a browser drives the frames after the set-up function
/// has returned its stack (see Platform::runFrames). Members go in reverse order of teardown.
struct Session {
    Session(const std::filesystem::path& prefsDir, const std::filesystem::path& contentDir)
        : prefs(prefsDir), catalogue(contentDir) {}
    PreferenceStore prefs;
    World world;
    ContentCatalogue catalogue;
    std::unique_ptr<Platform> platform;
    FrameTimings timings;
    ScriptedInput script;
    Renderer* renderer = nullptr;
    bool quit = false;
    double lastFrameCpuMs = -1;

    void frame(bool timed) {
        auto begin = std::chrono::steady_clock::now();
        if (timed) {
            const double cpu = FrameTimings::threadCpuMs();
            if (lastFrameCpuMs >= 0) timings.addCpu(cpu - lastFrameCpuMs);
            lastFrameCpuMs = cpu;
        }
        Input::get().beginFrame();
        if (!platform->pumpEvents()) quit = true;
        script.apply(Input::get());
        world.runFrame(platform->frameTime());
        platform->present();
        if (timed) { // the work, not the wait
            timings.add(std::chrono::steady_clock::now() - begin);
            if (renderer) timings.setTextureBytes(renderer->stats().textureBytes);
        }
        platform->waitForNextFrame();
    }
};

} // namespace

namespace {

// --list-objects and --check-layout: one scene loaded as the game loads it, then read.
int inspectScene(World& world, const ContentCatalogue& catalogue, const CommandLine& cl,
                 const std::string& program) {
    const std::string& scene = cl.listObjects.empty() ? cl.checkLayout : cl.listObjects;
    std::string error;
    if (!catalogue.has(scene)) {
        std::fprintf(stderr, "%s: no scene named \"%s\" in the content\n", program.c_str(), scene.c_str());
        return 2;
    }
    if (!cl.listObjects.empty()) {
        if (!world.loadSceneNow(scene, error)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 2;
        }
        std::cout << listObjects(world);
        return 0;
    }
    std::vector<LayoutFault> faults;
    if (!checkSceneLayout(world, scene, everyLayoutShape(), faults, error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 2;
    }
    for (const LayoutFault& f : faults)
        std::cout << scene << ", " << f.line() << "\n";
    std::cout << scene << ": " << faults.size()
              << (faults.size() == 1 ? " layout fault\n" : " layout faults\n");
    return faults.empty() ? 0 : 1;
}

} // namespace

void registerEngineTypes() {
    registerCoreTypes();
    registerUiTypes();
    registerPhysicsTypes();
    registerAudioTypes();
    registerRenderTypes();
}

int runApplication(int argc, char** argv, const GameDefinition& game) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = parseCommandLine(args, error, game.options);
    if (!cl) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", game.name.c_str(), error.c_str(), game.name.c_str());
        return 2;
    }
    if (cl->help) {
        std::cout << usageText(game.name, game.options);
        return 0;
    }
    if (cl->version) {
        std::cout << game.name << " " << game.version << "\n";
        return 0;
    }
    // The listing and the layout check read scenes; they need no window or sound.
    const bool inspecting = !cl->listObjects.empty() || !cl->checkLayout.empty();
    if (inspecting) cl->headless = true;
    log::setVerbose(cl->verbose);
    std::filesystem::path prefsDir =
        cl->prefsDir.empty() ? PreferenceStore::defaultDirectory() : std::filesystem::path(cl->prefsDir);
    // Nothing the game writes may land on the save itself: the file, its journal or a backup.
    for (const auto& [flag, file] :
         {std::pair{"--log-file", cl->logFile}, std::pair{"--export-save", cl->exportSave},
          std::pair{"--audio-out", cl->audioOut}}) {
        if (!file.empty() && PreferenceStore::isStoreFile(prefsDir, file)) {
            std::fprintf(stderr, "%s: %s %s is the save's own file; choose another\n", game.name.c_str(),
                         flag, file.c_str());
            return 2;
        }
    }
    if (!cl->logFile.empty() && !log::setFile(cl->logFile)) {
        std::fprintf(stderr, "%s: cannot write the log file %s\n", game.name.c_str(), cl->logFile.c_str());
        return 2;
    }

    // The save store first: everything else may read it.
    std::filesystem::path contentDir =
        cl->contentDir.empty() ? game.contentDir : std::filesystem::path(cl->contentDir);
    auto session = std::make_unique<Session>(prefsDir, contentDir);
    PreferenceStore& prefs = session->prefs;
    PreferenceStore::setCurrent(&prefs);
    prefs.setAfterCommit(browser::flushSaveFolder);
    // The save tools work on a save on disk: one the store could not open is an error, not an empty save.
    const bool saveTool = cl->dumpPrefs || !cl->exportSave.empty() || !cl->importSave.empty();
    if (saveTool && !prefs.persistent() && !prefs.readOnly()) {
        std::fprintf(stderr, "%s: the save in %s cannot be opened\n", game.name.c_str(), prefsDir.c_str());
        return 2;
    }
    if (cl->dumpPrefs) {
        std::cout << prefs.dumpJson() << "\n";
        return 0;
    }
    if (!cl->exportSave.empty() || !cl->importSave.empty()) {
        const bool exporting = !cl->exportSave.empty();
        const bool done = exporting ? exportSave(prefs, cl->exportSave, error)
                                    : importSave(prefs, cl->importSave, game.checkSave, error);
        if (!done) {
            std::fprintf(stderr, "%s: %s\n", game.name.c_str(), error.c_str());
            return 2;
        }
        std::printf("%s %zu keys %s %s\n", exporting ? "exported" : "imported", prefs.entries().size(),
                    exporting ? "to" : "from", (exporting ? cl->exportSave : cl->importSave).c_str());
        return 0;
    }
    random::seed(cl->seed);
    if (game.startServices) game.startServices({prefsDir, cl->headless, cl->gameOptions});

    // Rendered sounds are kept beside the save, so a second start synthesises none of them.
    clip_cache::setDirectory(prefsDir / "sound-cache");
    registerEngineTypes();
    if (game.registerTypes) game.registerTypes();

    World& world = session->world;
    ContentCatalogue& catalogue = session->catalogue;
    world.setSceneProvider(&catalogue);
    browser::exposeWorld(&world);
    // Opening a window takes most of a cold start (the display, the GL driver and its compiler);
    // the assets (pure data: parsing, meshes, pictures, no logging) load on a second thread
    // meanwhile. Nothing else touches the world's assets until the join below. Without threads
    // (a browser page) they load after the window opens.
    bool assetsLoaded = false;
    std::string assetError;
    std::thread loader;
    if constexpr (kThreadsAvailable)
        loader = std::thread([&] { assetsLoaded = catalogue.loadAssets(world, assetError); });
    struct JoinAtExit {
        std::thread& t;
        ~JoinAtExit() {
            if (t.joinable()) t.join();
        }
    };
    JoinAtExit joinLoader{loader};

    // The sound device opens beside the window: both mostly wait on system services.
    AudioOptions audio;
    audio.headless = cl->headless;
    audio.waveOut = cl->audioOut;
    std::unique_ptr<AudioSystem> audioSystem;
    std::thread audioOpener;
    if constexpr (kThreadsAvailable)
        audioOpener = std::thread([&] { audioSystem = std::make_unique<AudioSystem>(audio); });
    JoinAtExit joinAudio{audioOpener};

    // The platform: a window, or headless with a fixed clock.
    PlatformOptions options;
    options.width = cl->windowWidth;
    options.height = cl->windowHeight;
    options.fullscreen = cl->fullscreen;
    options.fixedFrameTime = 1.0 / cl->fps;
    options.frameRate = cl->windowFps;
    // Before the platform opens, which may pick a level for its device: the flag has the last word.
    if (cl->quality >= 0) Renderer::holdQualityLevel(cl->quality);
    std::unique_ptr<Platform>& platform = session->platform;
    platform = cl->headless ? makeHeadlessPlatform() : makeSdlPlatform();
    if (!platform->open(options, error)) {
        std::fprintf(stderr, "%s: %s\n", game.name.c_str(), error.c_str());
        return 2;
    }
    Input::get().setWindowSize(platform->windowSize());
    device_memory::setSystemMemoryMB(cl->deviceMemoryMB > 0 ? cl->deviceMemoryMB
                                                            : platform->systemMemoryMB());
    if (loader.joinable())
        loader.join();
    else
        assetsLoaded = catalogue.loadAssets(world, assetError);
    if (audioOpener.joinable())
        audioOpener.join();
    else
        audioSystem = std::make_unique<AudioSystem>(audio);
    if (!assetsLoaded) {
        log::error(assetError);
        return 2;
    }

    world.addSystem(std::make_unique<InputToUi>());
    UiSystem* uiSystem = world.addSystem(std::make_unique<UiSystem>(world));
    uiSystem->setWindowSize(platform->windowSize());
    uiSystem->setSafeArea({cl->safeArea[0], cl->safeArea[1], cl->safeArea[2], cl->safeArea[3]});
    uiSystem->setMinimumSizes({cl->uiMinimum[0], cl->uiMinimum[1]});
    world.addSystem(std::make_unique<PhysicsWorld>());
    world.addSystem(std::move(audioSystem));
    // Headless runs draw only when a scenario asks for a picture, so logic runs never touch GL.
    Renderer* renderer = world.addSystem(
        cl->headless ? Renderer::createOffscreen(options.width, options.height, false)
                     : std::make_unique<Renderer>(Renderer::Output::Window, options.width, options.height));
    if (!cl->headless) renderer->setOutputSizeSource([] { return Input::get().windowSize(); });

    if (inspecting) return inspectScene(world, catalogue, *cl, game.name);

    std::optional<Scenario> scenario;
    if (!cl->scenario.empty()) {
        scenario = Scenario::parse(cl->scenario, error);
        if (!scenario) {
            log::error(error);
            return 2;
        }
    }

    const std::string firstScene = cl->scene.empty() ? game.firstScene : cl->scene;
    bool started = false;
    auto ensureStarted = [&](std::string& why) {
        if (started) return true;
        if (!world.loadSceneNow(firstScene, why)) return false;
        started = true;
        return true;
    };
    const bool timed = cl->timings;
    session->renderer = renderer;
    auto frame = [&session, timed] { session->frame(timed); };
    // Scenario input goes through the same Input as the devices', right after their events.
    ScriptedInput& script = session->script;
    // Figures are printed however the run ends.
    struct PrintAtExit {
        const FrameTimings& t;
        const World& w;
        bool on;
        ~PrintAtExit() {
            if (!on) return;
            t.print();
            for (const auto& load : w.sceneLoadTimings())
                std::printf("scene load %s: %.3f ms\n", load.scene.c_str(), load.milliseconds);
        }
    } printAtExit{session->timings, world, timed};

    if (scenario) {
        ScenarioHooks hooks;
        hooks.frameTime = options.fixedFrameTime;
        hooks.realClock = !cl->headless;
        hooks.ensureStarted = ensureStarted;
        hooks.frame = [&] {
            std::string why;
            if (ensureStarted(why)) frame();
        };
        UiSystem* ui = world.system<UiSystem>();
        hooks.tap = [ui](SceneObject& o, std::string& e) { return ui->tap(o, e); };
        hooks.down = [ui](SceneObject& o, std::string& e) { return ui->press(o, e); };
        hooks.up = [ui](SceneObject& o, std::string& e) { return ui->release(o, e); };
        hooks.slide = [ui](SceneObject& o, float v, std::string& e) { return ui->slide(o, v, e); };
        hooks.keyDown = [ui](const std::string& k) { ui->keyDown(k); };
        hooks.keyUp = [ui](const std::string& k) { ui->keyUp(k); };
        const auto framesFor = [&](float seconds) {
            return std::max(1L, std::lround(seconds / options.fixedFrameTime));
        };
        hooks.drag = [&](SceneObject& o, float dx, float dy, float seconds, std::string& e) {
            Vec2 start;
            if (!ui->pressPoint(o, start, e)) return false;
            const Vec2 by{dx, dy};
            const long n = framesFor(seconds);
            script.pointer({PointerEvent::Kind::Down, ScriptedInput::kFinger, start});
            hooks.frame();
            for (long i = 1; i <= n; ++i) {
                script.pointer({PointerEvent::Kind::Move, ScriptedInput::kFinger,
                                start + by * (static_cast<float>(i) / static_cast<float>(n))});
                hooks.frame();
            }
            // Lifted in a frame of its own, so the last move is seen while the finger is still down.
            script.pointer({PointerEvent::Kind::Up, ScriptedInput::kFinger, start + by});
            hooks.frame();
            return true;
        };
        hooks.scroll = [&](float notches) {
            script.scroll(notches);
            hooks.frame();
        };
        hooks.hold = [&](std::string key, float seconds) {
            // Input knows keys by their lower-case names, as the platform gives them.
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            script.holdKey(key, true);
            for (long i = 0, n = framesFor(seconds); i < n; ++i)
                hooks.frame();
            script.holdKey(key, false);
            hooks.frame();
        };
        hooks.teleport = [](SceneObject& o, SceneObject& target, std::string&) {
            o.setPosition(target.position());
            o.setRotation(target.rotation());
            if (auto* body = o.getComponent<Rigidbody>()) {
                body->setVelocity({});
                body->setAngularVelocity({});
                body->movePosition(target.position());
                body->moveRotation(target.rotation());
            }
            return true;
        };
        hooks.velocity = [](SceneObject& o, float x, float y, float z, std::string& e) {
            auto* body = o.getComponent<Rigidbody>();
            if (!body) {
                e = o.path() + " has no rigid body";
                return false;
            }
            body->setVelocity({x, y, z});
            return true;
        };
        // Turned about its centre of mass, as a body tips over: a bike turned onto its roof lies
        // on the road rather than being pushed into it.
        hooks.turn = [](SceneObject& o, float x, float y, float z, std::string&) {
            const Quat rotation = Quat::euler({x, y, z});
            auto* body = o.getComponent<Rigidbody>();
            // From the transform, not the physics body: a teleport in the same frame has moved the
            // object and not yet the body.
            const Vec3 arm = body ? body->centerOfMass() : Vec3{};
            const Vec3 centre = o.position() + o.rotation() * arm;
            o.setPosition(centre - rotation * arm);
            o.setRotation(rotation);
            if (body) {
                body->setVelocity({});
                body->setAngularVelocity({});
                body->movePosition(o.position());
                body->moveRotation(rotation);
            }
            return true;
        };
        hooks.screenshot = [renderer](const std::string& path, std::string& e) {
            return renderer->screenshot(path, e);
        };
        return scenario->run(world, prefs, hooks);
    }

    if (!ensureStarted(error)) {
        log::error(error);
        return 2;
    }
    const long frames = cl->frames >= 0 ? cl->frames : (cl->headless && !cl->soak ? 1 : -1);
    platform->runFrames([s = session.get(), timed, frames, done = 0L]() mutable {
        if (s->quit || (frames >= 0 && done >= frames)) return false;
        s->frame(timed);
        ++done;
        return true;
    });
    return 0;
}

} // namespace engine
