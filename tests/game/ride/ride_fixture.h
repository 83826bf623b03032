// A riding scene built in code: five modes of ten levels, three bikes with lamps, the panels and
// buttons the ride controller drives, a rider dresser and the sound manager. The
// controller is attached last, as a scene load does, so its creation sees every field.
#pragma once

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/store/preference_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/char_textures.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/sound_manager.h"
#include "game/ride/game_manger.h"
#include "game/ride/player_controller.h"
#include "game/ride/register_ride_types.h"
#include "game/ride/rider_controls.h"
#include "game/ride/rule_zones.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/bike/bike_camera.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_types.h"
#include "kits/minimap/minimap.h"
#include "tests/game/game_test_support.h"
#include "tests/kits/bike/bike_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace ridetest {

using namespace engine;
using game::GameManger;
using gametest::logged;

// build() makes exactly this many of each. Helpers such as bikeObject() and levelRoot() index
// without checking, so tests must stay below these numbers.
inline constexpr int kModes = 5;
inline constexpr int kLevels = 10;
inline constexpr int kBikes = 3;

// A test writes the store and, if needed, configure, then calls build(), then steps time with
// frames() or seconds(). The selection has to be stored before build(), since attaching the
// controller runs its creation. manager, pedals, pointer and dresser are null until then.
class RideTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A fixed seed makes random choices, such as one among several spawn points, the same on
        // every run.
        random::seed(7);
        game::registerCoreTypes();
        kits::registerBikeTypes();
        kits::registerMinimapTypes();
        game::registerRideTypes();
        kits::ads::AdAgent::shared().reset();
        kits::analytics::AnalyticsAgent::shared().reset();
        // Static pointers survive from one test to the next, so they are cleared before anything
        // new is created.
        GameManger::instance = nullptr;
        game::CharTextures::instance = nullptr;
        // Scenes by name that build nothing: enough to see which scene a button loads.
        scenes.scenes["MainMenu"] = [](World&) {};
        scenes.scenes["GamePlayFinal"] = [](World&) {};
        world.setSceneProvider(&scenes);
        // The sound manager as the menu leaves it: its own effects source and the clips asked for.
        auto soundObject = world.createDetached("SoundManager");
        sound = soundObject->addComponent<game::SoundManager>();
        sound->effects = soundObject->addComponent<AudioSource>();
        // Keeps the source silent until something is played, so effect() starts out null.
        sound->effects->playOnAwake = false;
        // The clips are silent, as the sample vector is zero-filled, but hold five seconds at the
        // synth rate, so an effect is still playing when a test looks for it a few frames later.
        sound->parked =
            std::make_shared<AudioClip>("parked", std::vector<std::int16_t>(kSynthSampleRate * 5));
        sound->buttonClick =
            std::make_shared<AudioClip>("click", std::vector<std::int16_t>(kSynthSampleRate * 5));
        world.attach(std::move(soundObject));
        camera = world.createObject("Main Camera")->addComponent<kits::bike::BikeCamera>();
        // Every bike starts locked but the three always-owned ones, as after installation.
        for (int b : {0, 5, 10})
            store.setInt(game::key("Car", b), 1);
    }
    void TearDown() override {
        // Cleared before the base TearDown so that no static is left pointing at an object of this
        // test's world. The mode flags are static as well and would change how the next test
        // starts.
        GameManger::instance = nullptr;
        game::SoundManager::instance = nullptr;
        game::CharTextures::instance = nullptr;
        game::GameConstants::freemode = 0;
        game::GameConstants::currentSelectedMode = 0;
        GameTest::TearDown();
    }

    // Creates a bare object with no components, enough for a test to see whether the controller
    // shows or hides it.
    SceneObject* ui(const char* name, bool active = true) {
        SceneObject* o = world.createObject(name);
        o->setActive(active);
        return o;
    }
    Text* text(const char* name) { return world.createObject(name)->addComponent<Text>(); }

    /// Builds the scene and attaches the controller, which runs its creation at once.
    GameManger* build() {
        auto detached = world.createDetached("GameManager");
        GameManger* g = detached->addComponent<GameManger>();
        pedals = detached->addComponent<game::HandleCurrentRigidBody>();
        g->minimap = ui("Minimap");
        g->minimap->addComponent<kits::Minimap>();
        g->gamePlayUI = ui("GamePlayUI");
        g->race = ui("Race");
        // The first child of the throttle, which is where the tutorial pointer is looked up by
        // position. A child added to Race before it would take its place.
        pointer = world.createObject("Pointer", g->race.get());
        pointer->setActive(false);
        g->brake = ui("Brake");
        g->left = ui("Left");
        g->right = ui("Right");
        g->handBreak = ui("HandBreak");
        g->blinkerL = ui("BlinkerL");
        g->blinkerR = ui("BlinkerR");
        g->resetBikeButton = ui("ResetBike");
        // Starts hidden, so finding it active later proves that the controller opened it. Objects
        // created active, such as ModeSelection, serve the opposite check.
        g->levelComplete = ui("LevelComplete", false);
        g->levelFailPanel = ui("LevelFail", false);
        g->rulesNotFollowedPanel = ui("RulesNotFollowed", false);
        g->levelObjective = ui("LevelObjective", false);
        g->levelObjectiveText = text("ObjectiveText");
        g->level_icon = world.createObject("LevelIcon")->addComponent<Image>();
        g->earnedCoinsTxt = text("EarnedCoins");
        g->levelCompleted = text("LevelNumber");
        g->double_Coins_Panel = ui("DoubleCoins");
        g->modeSelection = ui("ModeSelection");
        g->checkpointLvlsContainer = ui("CheckpointZones");
        g->speedCheckContainer = ui("SpeedCheckZones");
        g->TimmerForNewBike = ui("TimmerForNewBike", false);
        g->TimeManager = ui("TimeManager", false);
        g->TimmerButton = ui("TimmerButton");
        g->UnlockBikeButton = ui("UnlockBikeButton", false);
        g->soundControl = world.createObject("SoundControl")->addComponent<Slider>();
        g->soundMusic = world.createObject("SoundMusic")->addComponent<Slider>();

        SceneObject* rider = world.createObject("Rider");
        dresser = rider->addComponent<game::CharTextures>();
        dresser->jacketMat = Material::make(Color::white());
        dresser->pantMat = Material::make(Color::white());
        dresser->kneepadMat = Material::make(Color::white());
        // Three separate textures per garment, so a test can tell by pointer which one was put on.
        // The lists have equal length.
        for (int i = 0; i < 3; ++i) {
            dresser->jackets.push_back(std::make_shared<Texture>());
            dresser->pants.push_back(std::make_shared<Texture>());
            dresser->kneepads.push_back(std::make_shared<Texture>());
        }
        g->char_script = rider;

        for (int b = 0; b < kBikes; ++b) {
            SceneObject* o = world.createObject("Bike" + std::to_string(b));
            o->tag = "Player";
            o->addComponent<Rigidbody>();
            o->addComponent<BoxCollider>();
            // The tyres are fitted before BikeController is added, so they are there whenever its
            // creation looks for them.
            biketest::fitTyres(world, *o);
            o->addComponent<kits::bike::BikeController>();
            auto* player = o->addComponent<game::PlayerController>();
            player->HaveRearIntegators = true;
            player->haveFrontIntegators = true;
            player->leftBlinker = world.createObject("RearL", o);
            player->rightBlinker = world.createObject("RearR", o);
            player->FrontleftBlinker = world.createObject("FrontL", o);
            player->FrontRightBlinker = world.createObject("FrontR", o);
            // All bikes start inactive; one that is active after build() was switched on by the
            // controller.
            o->setActive(false);
            g->carSelection.push_back(o);
        }
        for (int m = 0; m < kModes; ++m) {
            game::ModeInfo info;
            info.modeName = "Mode" + std::to_string(m);
            for (int l = 0; l < kLevels; ++l) {
                // The name, for example M1L4, also appears in the controller's content errors, and
                // tests compare it there.
                SceneObject* root = world.createObject("M" + std::to_string(m) + "L" + std::to_string(l));
                auto* level = root->addComponent<game::LevelElements>();
                SceneObject* start = world.createObject("Start", root);
                // Position and heading identify the level: level 3 of mode 2 starts at x 203,
                // turned 30 degrees. Since there are fewer than 100 levels per mode, no two start
                // at the same x.
                start->setPosition({float(m * 100 + l), 0, 5});
                start->setEulerAngles({0, float(10 * l), 0});
                level->startPoint = start;
                level->levelObjective = "Objective " + std::to_string(m) + "/" + std::to_string(l);
                level->lvl_icon = std::make_shared<Sprite>();
                // Every level gets a speed limit, par time and time limit, whatever its mode, so a
                // content error in a test comes from what that test changed.
                level->maxSpeed = 40;
                level->parTime = 30;
                level->timer = 60;
                for (int c = 0; c < 3; ++c) {
                    SceneObject* cp = world.createObject("CheckPoint" + std::to_string(c), root);
                    cp->tag = "CheckPoint";
                    cp->addComponent<BoxCollider>()->isTrigger = true;
                    level->checkPoints.push_back(cp);
                }
                root->setActive(false);
                info.levels.push_back(root);
            }
            // Pushed only when its level list is full, since the entry is passed by value from
            // this local.
            g->modeInfo.push_back(info);
        }
        for (int s = 0; s < 4; ++s) {
            SceneObject* spot = world.createObject("Spawn" + std::to_string(s));
            // The four points lie at x -50, -100, -150 and -200, with headings 0, 45, 90 and 135,
            // so a bike's position shows which was chosen.
            spot->setPosition({-50.0f * (s + 1), 1, 0});
            spot->setEulerAngles({0, 45.0f * s, 0});
            g->randomSpawnPos.push_back(spot);
        }
        // Rewards run from 100 to 190; level 2 pays 120, the figure the star tests build on.
        for (int l = 0; l < kLevels; ++l)
            g->levelReward.push_back(100 + 10 * l);
        g->starBonus = 0; // the reward alone, unless a test of the stars asks for their bonus
        // Runs after all the fields are filled, so a test can overwrite any of them, and before
        // attach(), so the controller is created with the changes. manager is not set yet, which
        // is why the hook receives g.
        configure(g);
        world.attach(std::move(detached));
        manager = g;
        return g;
    }

    /// Hook for a test to author more before the controller is created.
    std::function<void(GameManger*)> configure = [](GameManger*) {};

    // Fixed steps of 0.02 s, so 50 frames are one second and results do not depend on the speed of
    // the machine.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }
    // Rounds to the nearest frame. The quotient in float can fall just below a whole number, and
    // the cast alone would then lose a frame.
    void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }

    // Valid only after build(), as it goes through manager. The index is not checked.
    SceneObject* bikeObject(int b) const { return manager->carSelection[static_cast<std::size_t>(b)].get(); }
    kits::bike::BikeController* controllerOf(int b) const {
        return bikeObject(b)->getComponent<kits::bike::BikeController>();
    }
    Rigidbody* bodyOf(int b) const { return bikeObject(b)->getComponent<Rigidbody>(); }
    game::PlayerController* playerOf(int b) const {
        return bikeObject(b)->getComponent<game::PlayerController>();
    }
    SceneObject* levelRoot(int mode, int level) const {
        return manager->modeInfo[static_cast<std::size_t>(mode)]
            .levels[static_cast<std::size_t>(level)]
            .get();
    }
    game::LevelElements* levelOf(int mode, int level) const {
        return levelRoot(mode, level)->getComponent<game::LevelElements>();
    }
    /// A trigger zone with a tag, for feeding the bike's trigger calls directly.
    Collider* zone(const char* tag) {
        // The zone is not placed anywhere near a bike: it is meant to be passed to the trigger
        // calls by hand, so only its tag and trigger flag matter.
        SceneObject* o = world.createObject(std::string("Zone ") + tag);
        o->tag = tag;
        auto* box = o->addComponent<BoxCollider>();
        box->isTrigger = true;
        return box;
    }
    game::SoundManager* sound = nullptr;

    /// The effect the sound manager plays now; cleared to see whether anything plays next.
    AudioClip* effect() const { return sound->effects->isPlaying() ? sound->effects->clip.get() : nullptr; }
    // Stopping the source is enough, because effect() asks whether it is playing before it looks
    // at the clip, and a clip left assigned is not reported.
    void clearEffect() { sound->effects->stop(); }
    // This and the pointers below are borrowed from the world, which owns the objects, and must
    // not be deleted or used after it has gone.
    kits::bike::BikeCamera* camera = nullptr;
    game::CharTextures* dresser = nullptr;
    SceneObject* pointer = nullptr;
    GameManger* manager = nullptr;
    game::HandleCurrentRigidBody* pedals = nullptr;
};

} // namespace ridetest
