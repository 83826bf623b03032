// What every game test world starts from: the real store kept in memory and set as current, a quiet
// log, the process-wide game values back at their start, scenes built in code, and a sound manager
// with its two sources and the clips a test asks for.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "game/core/game_constants.h"
#include "game/core/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gametest {

/// Scenes by name, each built by a function; a name without one is not a scene.
class CodeScenes : public engine::SceneProvider {
public:
    std::map<std::string, std::function<void(engine::World&)>, std::less<>> scenes;

    bool has(std::string_view name) const override { return scenes.count(name) != 0; }
    std::unique_ptr<engine::PreparedScene> prepare(engine::World&, std::string_view name,
                                                   std::string&) override {
        struct P : engine::PreparedScene {
            std::function<void(engine::World&)> build;
            void instantiate(engine::World& w) override { build(w); }
        };
        auto p = std::make_unique<P>();
        p->build = scenes.find(name)->second;
        return p;
    }
};

/// A silent clip of the given length, told apart by its name.
inline std::shared_ptr<engine::AudioClip> clip(std::string name, float seconds = 0.1f) {
    return std::make_shared<engine::AudioClip>(
        std::move(name), std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100)));
}

struct ClipSlot {
    std::shared_ptr<engine::AudioClip> game::SoundManager::*member;
    const char* name;
    float seconds = 0.1f;
};

/// A live sound manager with a "Music" and an "Effects" source that wait to be told to play,
/// holding the clips listed.
inline game::SoundManager* makeSoundManager(engine::World& world, std::initializer_list<ClipSlot> clips,
                                            const std::string& name = "SoundManager") {
    engine::SceneObject* o = world.createObject(name);
    auto* m = o->addComponent<game::SoundManager>();
    m->bg = world.createObject("Music", o)->addComponent<engine::AudioSource>();
    m->effects = world.createObject("Effects", o)->addComponent<engine::AudioSource>();
    m->bg->playOnAwake = false;
    m->effects->playOnAwake = false;
    for (const ClipSlot& c : clips)
        m->*c.member = clip(c.name, c.seconds);
    return m;
}

using Objects = std::vector<engine::Ref<engine::SceneObject>>;

/// Which entries of the list are active, e.g. {false, true, false}.
inline std::vector<bool> shown(const Objects& list) {
    std::vector<bool> out;
    for (const auto& o : list)
        out.push_back(o->activeSelf());
    return out;
}
/// `count` entries, only the one at `position` true (none for a negative position).
inline std::vector<bool> only(int count, int position) {
    std::vector<bool> out(static_cast<std::size_t>(count), false);
    if (position >= 0) out[static_cast<std::size_t>(position)] = true;
    return out;
}

/// Whether any log line since the test began holds `part`.
inline bool logged(std::string_view part) {
    const auto& lines = engine::log::lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

/// The game values that live for the whole process, back as they are at start-up.
inline void resetGameState() {
    game::GameConstants::rewardType = game::RewardType::time;
    game::GameConstants::currentRuleLevel = 1;
    game::GameConstants::currentStuntLevel = 1;
    game::GameConstants::currentBike = 0;
    game::GameConstants::currentPreviewVehicle = 0;
    game::GameConstants::currentPreviewCharacter = 0;
    game::GameConstants::currentCharacter = 0;
    game::GameConstants::freemode = 0;
    game::GameConstants::currentSelectedMode = 0;
    game::GameConstants::quickRideLevel = 0;
    game::SoundManager::instance = nullptr;
}

/// The store outlives the world, and so do the scenes the world is given.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PreferenceStore::setCurrent(&store);
        engine::log::setQuiet(true);
        engine::log::clear();
        resetGameState();
    }
    void TearDown() override { engine::PreferenceStore::setCurrent(nullptr); }

    /// A live object, shown or hidden from the start.
    engine::SceneObject* object(const std::string& name, bool active = true,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = world.createObject(name, parent);
        o->setActive(active);
        return o;
    }

    engine::PreferenceStore store;
    CodeScenes scenes;
    engine::World world;
};

} // namespace gametest
