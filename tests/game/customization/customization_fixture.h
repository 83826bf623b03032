// Small menu worlds for the customization screens: the real store kept in memory, a sound manager
// whose effects source shows which clip played last, and helpers to make objects and textures.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/store/preference_store.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/sound_manager.h"
#include "game/core/wallet.h"
#include "game/customization/register_customization_types.h"
#include "game/menu/main_manue.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace customizationtest {

using gametest::logged;
using gametest::Objects;
using gametest::only;
using gametest::shown;

class ScreenTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::registerAudioTypes();
        game::registerCoreTypes();
        game::registerCustomizationTypes();
        sound = gametest::makeSoundManager(world, {{&game::SoundManager::purchased, "Purchased"},
                                                   {&game::SoundManager::noMoney, "NoMoney"}});
        // The menu controller only as the coin display, following the wallet as the menu has it
        // follow; its own lifecycle is the menu's business, so it stays outside the scene.
        menuHolder = world.createDetached("MainManue");
        menu = menuHolder->addComponent<game::MainManue>();
        menu->coinsSaveMain_Manue = -1;
        game::MainManue::instance = menu;
        coinDisplay = game::wallet::subscribe([this](int) { menu->SetCoins(); });
    }
    void TearDown() override {
        coinDisplay = {};
        game::MainManue::instance = nullptr;
        GameTest::TearDown();
    }

    /// `count` textures of different colours, so each one is told apart by pointer.
    static std::vector<std::shared_ptr<engine::Texture>> textures(int count) {
        std::vector<std::shared_ptr<engine::Texture>> out;
        for (int i = 0; i < count; ++i)
            out.push_back(engine::Texture::solid({static_cast<float>(i) / 10.0f, 0.2f, 0.3f, 1.0f}));
        return out;
    }
    static std::shared_ptr<engine::Material> material() {
        return engine::Material::make(engine::Color::white());
    }

    Objects objects(const std::string& name, int count) {
        Objects out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(object(name + std::to_string(i)));
        return out;
    }
    std::shared_ptr<engine::AudioClip> lastSound() const { return sound->effects->clip; }

    game::SoundManager* sound = nullptr;
    std::unique_ptr<engine::SceneObject> menuHolder;
    game::MainManue* menu = nullptr;
    game::wallet::Subscription coinDisplay;
};

} // namespace customizationtest
