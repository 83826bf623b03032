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
#include "game/ride/register_ride_types.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace selectiontest {

using Objects = std::vector<engine::Ref<engine::SceneObject>>;

/// Only the riding scene, which leaves a marker: enough to see that a load really went through.
class RideScene : public engine::SceneProvider {
public:
    bool has(std::string_view name) const override { return name == "GamePlayFinal"; }
    std::unique_ptr<engine::PreparedScene> prepare(engine::World&, std::string_view, std::string&) override {
        struct P : engine::PreparedScene {
            void instantiate(engine::World& w) override { w.createObject("RideMarker"); }
        };
        return std::make_unique<P>();
    }
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PreferenceStore::setCurrent(&store);
        engine::log::setQuiet(true);
        engine::log::clear();
        engine::registerAudioTypes();
        engine::registerUiTypes();
        game::registerCoreTypes();
        game::registerRideTypes();
        game::registerMenuTypes();
        kits::ads::AdAgent::shared().reset();
        kits::analytics::AnalyticsAgent::shared().reset();
        game::GameConstants::currentRuleLevel = 1;
        game::GameConstants::currentStuntLevel = 1;
        game::GameConstants::currentBike = 0;
        game::GameConstants::currentPreviewVehicle = 0;
        game::GameConstants::currentPreviewCharacter = 0;
        game::GameConstants::currentCharacter = 0;
        world.setSceneProvider(&rides);
        store.setInt("First", 1); // the menu's first-run values are its own tests' business

        game::SoundManager::instance = nullptr;
        auto* o = world.createObject("SoundManager");
        sound = o->addComponent<game::SoundManager>();
        sound->effects = world.createObject("Effects", o)->addComponent<engine::AudioSource>();
        sound->bg = world.createObject("Music", o)->addComponent<engine::AudioSource>();
        sound->effects->playOnAwake = false;
        sound->bg->playOnAwake = false;
        sound->buttonClick = clip("ButtonClick");
        sound->purchased = clip("Purchased");
        sound->noMoney = clip("NoMoney");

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
        engine::PreferenceStore::setCurrent(nullptr);
    }

    static std::shared_ptr<engine::AudioClip> clip(std::string name) {
        return std::make_shared<engine::AudioClip>(std::move(name), std::vector<std::int16_t>(4410));
    }
    engine::SceneObject* object(const std::string& name, bool active = true,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = world.createObject(name, parent);
        o->setActive(active);
        return o;
    }
    Objects objects(const std::string& name, int count, bool active = false) {
        Objects out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(object(name + std::to_string(i), active));
        return out;
    }
    /// Which entries of the list are active, e.g. {false, true, false}.
    static std::vector<bool> shown(const Objects& list) {
        std::vector<bool> out;
        for (const auto& o : list)
            out.push_back(o->activeSelf());
        return out;
    }
    static std::vector<bool> only(int count, int position) {
        std::vector<bool> out(static_cast<std::size_t>(count), false);
        if (position >= 0) out[static_cast<std::size_t>(position)] = true;
        return out;
    }
    static bool logged(const std::string& part) {
        const auto& lines = engine::log::lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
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

    engine::PreferenceStore store;
    RideScene rides;
    engine::World world;
    game::SoundManager* sound = nullptr;
    game::MainManue* menu = nullptr;
};

} // namespace selectiontest
