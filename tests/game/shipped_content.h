// Worlds that load the game's own content folder, the way the game starts: every type registered,
// the UI and physics systems, and the shared assets loaded once.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/scene/content_catalogue.h"
#include "engine/ui/ui_system.h"
#include "game/register_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace gametest {

/// Readies `world` to load the scenes of `catalogue` (use ASSERT_NO_FATAL_FAILURE around it).
inline void openShippedContent(engine::World& world, engine::ContentCatalogue& catalogue) {
    engine::registerUiTypes();
    engine::registerPhysicsTypes();
    engine::registerAudioTypes();
    engine::registerRenderTypes();
    game::registerTypes();
    world.setSceneProvider(&catalogue);
    world.addSystem(std::make_unique<engine::UiSystem>(world));
    world.addSystem(std::make_unique<engine::PhysicsWorld>());
    std::string error;
    ASSERT_TRUE(catalogue.loadAssets(world, error)) << error;
}

} // namespace gametest
