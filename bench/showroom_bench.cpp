// The main menu's showroom while a finger drags across its touch pad, on the real scene headless:
// a whole frame with the drag and one without (the difference is what the drag adds), and the
// drag's own work a frame (the finger's move through input and UI routing, the pad, the orbit
// camera and the turn-around view).
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/platform/input.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "engine/ui/ui_system.h"
#include "game/camera/fixed_touch_field.h"
#include "game/camera/orbit_movement.h"
#include "game/camera/rotate_around.h"
#include "game/register_types.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace engine;
using Kind = PointerEvent::Kind;

constexpr double kFrame = 1.0 / 60;
constexpr int kFinger = 1;

/// The menu scene from the shipped content, on a fresh store, with the UI and physics systems.
class Showroom {
public:
    Showroom()
        : m_dir(std::filesystem::temp_directory_path() /
                ("motocity-showroom-bench-" + std::to_string(getpid()))) {
        log::setQuiet(true);
        std::filesystem::create_directories(m_dir);
        m_store = std::make_unique<PreferenceStore>(m_dir);
        PreferenceStore::setCurrent(m_store.get());
        registerEngineTypes();
        game::registerTypes();
        m_catalogue = std::make_unique<ContentCatalogue>(MOTOCITY_CONTENT_DIR);
        std::string error;
        if (!m_catalogue->loadAssets(world, error)) std::abort();
        world.setSceneProvider(m_catalogue.get());
        ui = world.addSystem(std::make_unique<UiSystem>(world));
        world.addSystem(std::make_unique<PhysicsWorld>());
        if (!world.loadSceneNow("MainMenu", error)) std::abort();
        for (int i = 0; i < 120; ++i)
            frame(); // past the fade-in
        Input::get().setWindowSize({1280, 720});
        ui->setWindowSize({1280, 720});
    }
    ~Showroom() {
        PreferenceStore::setCurrent(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    /// The finger goes down on the pad's middle (as a touch routed to the UI).
    void press() {
        Input& in = Input::get();
        in.beginFrame();
        in.pointer({Kind::Down, kFinger, m_at});
        ui->pointerDown(kFinger, m_at, in.pointerEvents().back().touchIndex);
        frame();
    }
    /// The finger moves by a few pixels, back and forth so the camera stays near its start.
    void move() {
        Input& in = Input::get();
        m_step = -m_step;
        m_at = m_at + Vec2{m_step, 0.5f * m_step};
        in.pointer({Kind::Move, kFinger, m_at});
        ui->pointerMove(kFinger, m_at);
    }
    void frame() { world.runFrame(kFrame); }

    World world;
    UiSystem* ui = nullptr;

private:
    std::filesystem::path m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<ContentCatalogue> m_catalogue;
    Vec2 m_at{800, 360};
    float m_step = 6;
};

Showroom& showroom() {
    static Showroom s;
    return s;
}

void BM_ShowroomFrameIdle(benchmark::State& state) {
    Showroom& s = showroom();
    for (auto _ : state) {
        Input::get().beginFrame();
        s.frame();
    }
}
BENCHMARK(BM_ShowroomFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_ShowroomFrameDragging(benchmark::State& state) {
    Showroom& s = showroom();
    s.press();
    for (auto _ : state) {
        Input::get().beginFrame();
        s.move();
        s.frame();
    }
}
BENCHMARK(BM_ShowroomFrameDragging)->Unit(benchmark::kMicrosecond);

// What a drag costs a frame on its own: the same calls the frame makes for it, on the live scene.
void BM_ShowroomDragWork(benchmark::State& state) {
    Showroom& s = showroom();
    s.press();
    auto* pad = game::FixedTouchField::instance.get();
    auto* orbit = game::OrbitMovement::instance.get();
    auto* turn = s.world.findObjectOfType<game::RotateAround>();
    if (!pad || !orbit || !turn || !pad->Pressed) {
        state.SkipWithError("the showroom's pad, orbit camera or turn-around view is missing");
        return;
    }
    for (auto _ : state) {
        Input::get().beginFrame();
        s.move();
        pad->update();
        turn->update();
        orbit->lateUpdate();
    }
    benchmark::DoNotOptimize(orbit->rotationYAxis);
}
BENCHMARK(BM_ShowroomDragWork)->Unit(benchmark::kMicrosecond);

} // namespace
