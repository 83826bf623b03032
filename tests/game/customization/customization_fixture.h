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
#include "game/customization/register_customization_types.h"
#include "game/menu/main_manue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace customizationtest {

using Objects = std::vector<engine::Ref<engine::SceneObject>>;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PreferenceStore::setCurrent(&store);
        engine::log::setQuiet(true);
        engine::log::clear();
        engine::registerAudioTypes();
        game::registerCoreTypes();
        game::registerCustomizationTypes();
        game::SoundManager::instance = nullptr;
        auto* o = world.createObject("SoundManager");
        sound = o->addComponent<game::SoundManager>();
        sound->effects = world.createObject("Effects", o)->addComponent<engine::AudioSource>();
        sound->bg = world.createObject("Music", o)->addComponent<engine::AudioSource>();
        sound->effects->playOnAwake = false;
        sound->bg->playOnAwake = false;
        sound->purchased = clip("Purchased");
        sound->noMoney = clip("NoMoney");
        // The menu controller only as the coin display the screens redraw; its own lifecycle
        // is the menu's business, so it stays outside the scene.
        menuHolder = world.createDetached("MainManue");
        menu = menuHolder->addComponent<game::MainManue>();
        menu->coinsSaveMain_Manue = -1;
        game::MainManue::instance = menu;
    }
    void TearDown() override {
        game::MainManue::instance = nullptr;
        engine::PreferenceStore::setCurrent(nullptr);
    }

    static std::shared_ptr<engine::AudioClip> clip(std::string name) {
        return std::make_shared<engine::AudioClip>(std::move(name), std::vector<std::int16_t>(4410));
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

    engine::SceneObject* object(const std::string& name, bool active = true) {
        engine::SceneObject* o = world.createObject(name);
        o->setActive(active);
        return o;
    }
    Objects objects(const std::string& name, int count) {
        Objects out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(object(name + std::to_string(i)));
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
    std::shared_ptr<engine::AudioClip> lastSound() const { return sound->effects->clip; }

    engine::PreferenceStore store;
    engine::World world;
    game::SoundManager* sound = nullptr;
    std::unique_ptr<engine::SceneObject> menuHolder;
    game::MainManue* menu = nullptr;
};

} // namespace customizationtest
