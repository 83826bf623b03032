// The shared set-up of the fuzz targets: the same registrations and systems as the game's own
// start-up (engine/platform/application.cpp), minus the window, the sound card and the files.
#include "fuzz/fuzz_world.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/application.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_catalogue.h"
#include "engine/ui/ui_system.h"
#include "game/register_types.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace fuzz {

void startInput() {
    static const bool once = [] {
        engine::log::setQuiet(true);
        engine::AudioClip::setRenderAhead(false);
        engine::registerEngineTypes();
        game::registerTypes();
        return true;
    }();
    (void)once;
    engine::log::clear();
}

const engine::AssetCatalogue& shippedAssets() {
    static const engine::AssetCatalogue assets = [] {
        startInput();
        engine::World world;
        std::string error;
        // Without the shipped assets no scene seed loads: fail loudly rather than fuzz nothing.
        if (!engine::loadAssets(world, MOTOCITY_CONTENT_DIR, error)) {
            std::fprintf(stderr, "fuzz: the shipped assets do not load: %s\n", error.c_str());
            std::abort();
        }
        return world.assets();
    }();
    return assets;
}

HeadlessGame::Process::Process() {
    startInput();
    shippedAssets();
}

HeadlessGame::Process::~Process() {
    engine::PreferenceStore::setCurrent(nullptr);
}

HeadlessGame::HeadlessGame() {
    engine::PreferenceStore::setCurrent(&store);
    world.assets() = shippedAssets();
    world.addSystem(std::make_unique<engine::UiSystem>(world));
    world.addSystem(std::make_unique<engine::PhysicsWorld>());
    engine::AudioOptions audio;
    audio.headless = true;
    world.addSystem(std::make_unique<engine::AudioSystem>(audio));
    world.addSystem(engine::Renderer::createOffscreen(1280, 720, false));
}

void HeadlessGame::run(int frames) {
    for (int i = 0; i < frames; ++i)
        world.runFrame(1.0 / 60.0);
}

} // namespace fuzz
