// A small riding world for the timer and rider-control tests: a ride controller outside the live
// scene (so its own set-up stays out of the way) registered as the instance, and helpers to run
// frames of a fixed length.
#pragma once

#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/sound_manager.h"
#include "game/ride/game_manger.h"
#include "game/ride/register_ride_types.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"
#include "kits/ads/ad_agent.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace game::testing {

class RideFixture : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerUiTypes();
        engine::registerAudioTypes();
        engine::registerRenderTypes();
        registerCoreTypes();
        registerRideTypes();
        engine::AudioListener::volume = 1;
        kits::ads::AdAgent::shared().reset();

        controllerObject = world.createDetached("GameManager");
        gm = controllerObject->addComponent<GameManger>();
        GameManger::instance = gm;
    }
    void TearDown() override {
        GameConstants::currentSelectedMode = 0;
        engine::AudioListener::volume = 1;
        kits::ads::AdAgent::shared().reset();
        GameTest::TearDown();
    }

    engine::SceneObject* live(const char* name, bool active = true, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = world.createObject(name, parent);
        o->setActive(active);
        return o;
    }
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            world.runFrame(dt);
    }

    std::unique_ptr<engine::SceneObject> controllerObject;
    GameManger* gm = nullptr;
};

} // namespace game::testing
