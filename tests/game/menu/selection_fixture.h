// Small menu worlds for the level, bike and rider screens: the real store kept in memory, a live
// menu controller whose loading panel shows that a ride was started, and a sound manager whose
// effects source shows which clip played last.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_constants.h"
#include "game/core/sound_manager.h"
#include "game/menu/main_manue.h"
#include "game/menu/register_menu_types.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace selectiontest {

using gametest::logged;
using gametest::Objects;
using gametest::only;
using gametest::shown;

class SelectionTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerAudioTypes();
        engine::registerUiTypes();
        game::registerCoreTypes();
        game::registerMenuTypes();
        kits::ads::AdAgent::shared().reset();
        kits::analytics::AnalyticsAgent::shared().reset();
        // Only the riding scene, which leaves a marker: enough to see that a load really went through.
        scenes.scenes["GamePlayFinal"] = [](engine::World& w) { w.createObject("RideMarker"); };
        world.setSceneProvider(&scenes);
        store.setInt("First", 1); // the menu's first-run values are its own tests' business

        sound = gametest::makeSoundManager(world, {{&game::SoundManager::buttonClick, "ButtonClick"},
                                                   {&game::SoundManager::purchased, "Purchased"},
                                                   {&game::SoundManager::noMoney, "NoMoney"}});

        game::MainManue::instance = nullptr;
        auto holder = world.createDetached("MainManue");
        menu = holder->addComponent<game::MainManue>();
        menu->loading = object("Loading", false);
        menu->Rules_LSelection = object("RulesLevels", false);
        menu->Stunt_LSelection = object("StuntLevels", false);
        menu->coinsSave_MainMenu_text = object("MenuCoins")->addComponent<engine::Text>();
        world.attach(std::move(holder));
    }
    void TearDown() override {
        game::MainManue::instance = nullptr;
        game::SoundManager::instance = nullptr;
        kits::ads::AdAgent::shared().reset();
        GameTest::TearDown();
    }

    Objects objects(const std::string& name, int count, bool active = false) {
        Objects out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(object(name + std::to_string(i), active));
        return out;
    }
    std::string lastSound() const { return sound->effects->clip ? sound->effects->clip->name : ""; }
    static bool eventLogged(const std::string& name) {
        const auto& events = kits::analytics::AnalyticsAgent::shared().events();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.name == name; });
    }
    /// The menu's loading sequence shows its panel the moment a ride is asked for.
    bool rideStarted() const { return menu->loading->activeSelf(); }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02 + 0.5); i < n; ++i)
            world.runFrame(0.02);
    }

    game::SoundManager* sound = nullptr;
    game::MainManue* menu = nullptr;
};

} // namespace selectiontest
