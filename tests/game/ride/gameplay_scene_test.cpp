// The riding scene as shipped: content/scenes/GamePlayFinal.json loaded through the real content
// catalogue. What the ride controller and the zones take for granted from the scene is checked
// here, so an edit of the generator that drops a panel, a level or a reward fails at once.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"
#include "game/core/char_textures.h"
#include "game/core/game_constants.h"
#include "game/core/sound_manager.h"
#include "game/register_types.h"
#include "game/ride/game_manger.h"
#include "game/ride/player_controller.h"
#include "game/ride/rule_zones.h"
#include "game/ride/timers.h"
#include "game/ride/traffic_light_cycle.h"
#include "kits/bike/bike_controller.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::SceneObject;
using game::GameManger;
using game::LevelElements;

// Levels each mode must hold: rules levels 0-10 (7-10 carry the no-entry rule), stunt levels 0-9,
// the quick ride's five, "CheckPointLvl" 0-5 and "SpeedCheck" 1-5.
constexpr int kLevelsNeeded[] = {11, 10, 5, 6, 6};

// Each test gets its own store, catalogue and world, and loads the scene afresh in SetUp, so
// nothing one test moves or switches reaches the next. The tests reach the scene through gm or by
// path.
class GamePlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store must be current and the selection written before the load, because components
        // created by the load may read them. Mode 0 and level 0 make the first rules level the one
        // selected.
        engine::PreferenceStore::setCurrent(&store);
        store.setInt("SelectedMode", 0);
        store.setInt("SelectedLevel", 0);
        // The flag is static and outlives a test, so it is written in both cases and not only when
        // free ride is wanted.
        game::GameConstants::freemode = freeRide ? 1 : 0;
        // A fatal failure inside a helper returns only from that helper. The wrapper makes SetUp
        // stop as well, so the scene is not loaded from a catalogue that failed to open.
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("GamePlayFinal", error)) << error;
        SceneObject* holder = world.find("GameManager");
        ASSERT_NE(holder, nullptr);
        gm = holder->getComponent<GameManger>();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        // Both values are process-wide. The store is a member of the fixture, so leaving it
        // current would leave a dangling pointer once the fixture is destroyed.
        game::GameConstants::freemode = 0;
        engine::PreferenceStore::setCurrent(nullptr);
    }

    // Gives null for a number past the end, for an empty slot and for a root without
    // LevelElements. With five quick ride levels, level(2, 5) is null because 5 >= 5. The mode is
    // not checked, so the caller must pass an index that modeInfo holds.
    LevelElements* level(int mode, int number) const {
        const auto& levels = gm->modeInfo[static_cast<std::size_t>(mode)].levels;
        if (number >= static_cast<int>(levels.size()) || !levels[static_cast<std::size_t>(number)])
            return nullptr;
        return levels[static_cast<std::size_t>(number)]->getComponent<LevelElements>();
    }
    // Walks the tree with its own stack instead of recursion and counts the root too. No active
    // state is tested here. The last child is visited first, so callers should use the number of
    // results or their content, not their order.
    static std::vector<SceneObject*> tagged(SceneObject& root, const std::string& tag) {
        std::vector<SceneObject*> out;
        std::vector<SceneObject*> todo{&root};
        while (!todo.empty()) {
            SceneObject* o = todo.back();
            todo.pop_back();
            if (o->tag == tag) out.push_back(o);
            for (std::size_t i = 0; i < o->childCount(); ++i)
                todo.push_back(o->child(i));
        }
        return out;
    }
    // Accepts null, so a missing object fails the expectation instead of crashing the test. Only a
    // BoxCollider counts; an object with another shape of collider gives false.
    static bool isTrigger(SceneObject* o) {
        auto* box = o ? o->getComponent<engine::BoxCollider>() : nullptr;
        return box && box->isTrigger;
    }

    // Read once, in SetUp, so a derived fixture has to set it before it calls the base SetUp.
    bool freeRide = false;
    engine::PreferenceStore store;
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    // Declared after the store and the catalogue, so it is destroyed before them and its objects
    // never outlive either. gm points into this world and is not owned.
    engine::World world;
    GameManger* gm = nullptr;
};

TEST_F(GamePlaySceneTest, EveryReferenceOfTheRideControllerIsSet) {
    // Each row pairs a printable name with a pointer to member, so one loop can test the fields
    // and still say which one is empty. Only fields of type Ref<SceneObject> fit the table;
    // references of other types are tested one by one below.
    const std::pair<const char*, Ref<SceneObject> GameManger::*> objects[] = {
        {"minimap", &GameManger::minimap},
        {"timeScript", &GameManger::timeScript},
        {"timeBar", &GameManger::timeBar},
        {"char_script", &GameManger::char_script},
        {"gamePlayUI", &GameManger::gamePlayUI},
        {"race", &GameManger::race},
        {"brake", &GameManger::brake},
        {"left", &GameManger::left},
        {"right", &GameManger::right},
        {"handBreak", &GameManger::handBreak},
        {"blinkerL", &GameManger::blinkerL},
        {"blinkerR", &GameManger::blinkerR},
        {"resetBikeButton", &GameManger::resetBikeButton},
        {"levelComplete", &GameManger::levelComplete},
        {"levelFailPanel", &GameManger::levelFailPanel},
        {"rulesNotFollowedPanel", &GameManger::rulesNotFollowedPanel},
        {"levelObjective", &GameManger::levelObjective},
        {"wearHelmet", &GameManger::wearHelmet},
        {"modeSelection", &GameManger::modeSelection},
        {"pause", &GameManger::pause},
        {"checkpointLvlsContainer", &GameManger::checkpointLvlsContainer},
        {"speedCheckContainer", &GameManger::speedCheckContainer},
        {"coinButton", &GameManger::coinButton},
        {"double_Coins_Panel", &GameManger::double_Coins_Panel},
        {"TimmerForNewBike", &GameManger::TimmerForNewBike},
        {"TimeManager", &GameManger::TimeManager},
        {"TimmerButton", &GameManger::TimmerButton},
        {"UnlockBikeButton", &GameManger::UnlockBikeButton},
    };
    // EXPECT, not ASSERT, so a single run lists every unset field.
    for (const auto& [name, member] : objects)
        EXPECT_TRUE(gm->*member) << name;
    EXPECT_TRUE(gm->earnedCoinsTxt && gm->levelObjectiveText && gm->modeNameText && gm->modeLevel &&
                gm->levelCompleted);
    EXPECT_TRUE(gm->level_icon);
    EXPECT_TRUE(gm->soundControl && gm->soundMusic && gm->Sound && gm->Music);
    EXPECT_TRUE(gm->checkModeSprite && gm->speedCheckSprite && gm->HornClip);
    EXPECT_TRUE(gm->AudiSource) << "the horn plays on the controller's own audio source";
    // Without this an empty list would pass, since the loop below would then have nothing to
    // check.
    EXPECT_FALSE(gm->randomSpawnPos.empty());
    for (const auto& spot : gm->randomSpawnPos)
        EXPECT_TRUE(spot);

    // The pieces the controller reaches by position or through other components.
    ASSERT_GT(gm->race->childCount(), 0u) << "the throttle's first child is the tutorial pointer";
    EXPECT_TRUE(gm->TimeManager->getComponent<game::TimManager>());
    EXPECT_TRUE(gm->timeScript->getComponent<game::Timer>());
    // The dresser is dereferenced in the lines that follow, so a missing component has to end the
    // test here.
    auto* dresser = gm->char_script->getComponent<game::CharTextures>();
    ASSERT_NE(dresser, nullptr);
    EXPECT_TRUE(dresser->jacketMat && dresser->pantMat && dresser->kneepadMat);
    EXPECT_FALSE(dresser->jackets.empty());
    // With three lists of one length, an index that is valid for the jackets is valid for the
    // pants and kneepads too.
    EXPECT_EQ(dresser->jackets.size(), dresser->pants.size());
    EXPECT_EQ(dresser->jackets.size(), dresser->kneepads.size());
    // The instance is static and must have been set by loading this scene alone, as the fixture
    // creates no sound manager of its own.
    ASSERT_TRUE(game::SoundManager::instance);
    EXPECT_TRUE(game::SoundManager::instance->effects && game::SoundManager::instance->parked);
}

TEST_F(GamePlaySceneTest, FifteenBikesEachReadyToRideTheRuleLevels) {
    ASSERT_EQ(gm->carSelection.size(), 15u);
    int frontAndRear = 0;
    for (std::size_t i = 0; i < gm->carSelection.size(); ++i) {
        // Adds the index to every failure in this pass, as the expectations themselves do not say
        // which bike they were looking at.
        SCOPED_TRACE("bike " + std::to_string(i));
        SceneObject* bike = gm->carSelection[i].get();
        ASSERT_NE(bike, nullptr);
        EXPECT_EQ(bike->tag, "Player");
        EXPECT_NE(bike->getComponent<kits::bike::BikeController>(), nullptr);
        EXPECT_NE(bike->getComponent<engine::Rigidbody>(), nullptr);
        auto* player = bike->getComponent<game::PlayerController>();
        ASSERT_NE(player, nullptr);
        // The left-turn levels judge the rear left lamp of whichever bike rides them.
        EXPECT_TRUE(player->HaveRearIntegators && player->leftBlinker && player->rightBlinker);
        // Front lamps are required only of a bike that declares them. The count kept here is
        // checked after the loop.
        if (player->haveFrontIntegators) {
            ++frontAndRear;
            EXPECT_TRUE(player->FrontleftBlinker && player->FrontRightBlinker);
        }
        // Only the selected bike may carry the tag actively, or the pedals would find another.
        EXPECT_EQ(bike->activeSelf(), i == 0u);
    }
    // Both kinds must be present: a count of 0 or 15 would mean that all bikes are alike, and the
    // controller would meet only one of the two lamp layouts in this scene.
    EXPECT_GT(frontAndRear, 0);
    EXPECT_LT(frontAndRear, 15);
}

TEST_F(GamePlaySceneTest, EveryReachableLevelHasItsRootAndEveryLevelItsReward) {
    // The loops below index modes 0 to 4 directly, so any other count has to stop the test first.
    ASSERT_EQ(gm->modeInfo.size(), 5u);
    // The controller checks its levels when it is created and logs each bad par time, limit or
    // reward with this wording. Searching the log finds complaints raised while the scene was
    // loading.
    for (const std::string& line : engine::log::lines())
        EXPECT_EQ(line.find("missing or not positive"), std::string::npos) << line;
    std::size_t mostLevels = 0;
    for (int mode = 0; mode < 5; ++mode) {
        const auto& levels = gm->modeInfo[static_cast<std::size_t>(mode)].levels;
        // A lower bound: a mode may hold more levels than needed, and the loop below checks the
        // extra ones as strictly as the rest.
        EXPECT_GE(static_cast<int>(levels.size()), kLevelsNeeded[mode]) << "mode " << mode;
        // Kept for the reward check at the end. If the modes held exactly 11, 10, 5, 6 and 6
        // levels, this would end at 11 and the list would need at least 11 rewards.
        mostLevels = std::max(mostLevels, levels.size());
        for (int n = 0; n < static_cast<int>(levels.size()); ++n) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " level " + std::to_string(n));
            LevelElements* record = level(mode, n);
            // Null here means an empty slot or a root without LevelElements, since n is always
            // inside the list. Stopping avoids dereferencing it below.
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->startPoint);
            ASSERT_TRUE(record->endPoint);
            EXPECT_EQ(record->endPoint->tag, "Finish");
            EXPECT_TRUE(isTrigger(record->endPoint.get()));
            EXPECT_TRUE(record->RespawnPoint);
            EXPECT_TRUE(record->lvl_icon);
            EXPECT_FALSE(record->levelObjective.empty());
            EXPECT_GT(record->parTime, 0);
            // An empty checkpoint list passes in the other modes; checkpoint levels have a minimum
            // of three, required separately below.
            for (const auto& cp : record->checkPoints) {
                ASSERT_TRUE(cp);
                EXPECT_EQ(cp->tag, "CheckPoint");
                EXPECT_TRUE(isTrigger(cp.get()));
            }
            // The time limit and the speed limit are demanded only in the mode that is judged by
            // them, so a zero elsewhere is not a failure of this test.
            if (mode == game::Mode::CheckPoint) {
                EXPECT_GT(record->timer, 0);
                EXPECT_GE(record->checkPoints.size(), 3u);
            }
            if (mode == game::Mode::SpeedCheck) {
                EXPECT_GT(record->maxSpeed, 0);
            }
        }
    }
    // One reward list for every mode, indexed by level number.
    ASSERT_GE(gm->levelReward.size(), mostLevels);
    for (int reward : gm->levelReward)
        EXPECT_GT(reward, 0);
}

TEST_F(GamePlaySceneTest, RuleLevelsCarryTheZonesTheirRuleIsJudgedAt) {
    // Starts at 1 because level 0 is not required to have an "objective" zone. tagged() includes
    // the root, so the tag may sit there or on any descendant.
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("rules level " + std::to_string(n));
        EXPECT_FALSE(tagged(level(0, n)->object(), "objective").empty());
    }
    // Traffic lights, stop points and parking bays appear in the rules levels, and every
    // light zone watches lamps that a signal head switches.
    std::set<SceneObject*> switchedGreens;
    world.forEachObject([&](SceneObject& o) {
        if (auto* cycle = o.getComponent<game::TrafficLightCycle>()) {
            EXPECT_TRUE(cycle->red && cycle->yellow && cycle->green) << o.name;
            switchedGreens.insert(cycle->green.get());
        }
    });
    int lights = 0, stops = 0, bays = 0;
    for (int n = 0; n <= 10; ++n) {
        SceneObject& root = level(0, n)->object();
        for (auto* zone : root.getComponentsInChildren<game::CheckTrafficLights>(true)) {
            ++lights;
            EXPECT_TRUE(zone->red && zone->green);
            // A zone that refers to a lamp outside the set would watch one that no
            // TrafficLightCycle switches, and its colour would not follow the signal.
            EXPECT_TRUE(switchedGreens.count(zone->green.get())) << "level " << n;
        }
        for (auto* stop : root.getComponentsInChildren<game::StopPoint>(true)) {
            ++stops;
            EXPECT_TRUE(stop->Stopper);
        }
        bays += static_cast<int>(root.getComponentsInChildren<game::ParkingScript>(true).size());
    }
    // Totals over all eleven levels: one level may lack lights, stops or bays as long as another
    // has them.
    EXPECT_GT(lights, 0);
    EXPECT_GT(stops, 0);
    EXPECT_GT(bays, 0);

    // Stunt levels: "Ground" pits to fall into and at least one zone without gravity.
    int grounds = 0, floating = 0;
    // Counts are summed over stunt levels 0 to 9, so a single pit and a single floating zone
    // anywhere among them are enough.
    for (int n = 0; n < 10; ++n) {
        grounds += static_cast<int>(tagged(level(1, n)->object(), "Ground").size());
        floating += static_cast<int>(tagged(level(1, n)->object(), "NoGravity").size());
    }
    EXPECT_GT(grounds, 0);
    EXPECT_GT(floating, 0);
}

TEST_F(GamePlaySceneTest, PanelButtonsCloseTheGapsTheControllerLeavesToTheScene) {
    // Looks the button up by its full path and returns its bindings by reference. If the object or
    // its Button is missing it returns an empty list, so the checks that follow fail normally
    // instead of dereferencing null.
    auto onClick = [&](const char* path) -> const std::vector<engine::Binding>& {
        SceneObject* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        // Static because a reference to it is returned; an ordinary local would be gone by the
        // time the caller read it.
        static const std::vector<engine::Binding> none;
        auto* b = o ? o->getComponent<engine::Button>() : nullptr;
        return b ? b->onClick : none;
    };
    // True when some binding has this operation and, if a target is given, acts on that object. A
    // null target accepts any, so the name alone decides.
    auto has = [](const std::vector<engine::Binding>& list, const std::string& op,
                  SceneObject* target = nullptr) {
        for (const auto& b : list)
            if (b.op == op && (!target || b.target.get() == target)) return true;
        return false;
    };
    const auto& helmet = onClick("/Canvas/Objective/Window/Helmet");
    EXPECT_TRUE(has(helmet, "WearHelmet"));
    // The target matters for Hide and Show, since those names say nothing about which panel they
    // act on.
    EXPECT_TRUE(has(helmet, "Hide", gm->levelObjective.get()));
    const auto& respawn = onClick("/Canvas/LevelFailed/Window/Respawn");
    EXPECT_TRUE(has(respawn, "ReSpawnAtCheckPoint"));
    EXPECT_TRUE(has(respawn, "OpenModeElements")) << "back to the objective panel and its helmet";
    EXPECT_TRUE(has(onClick("/Canvas/RulesNotFollowed/Window/Restart"), "ReStartButtonClick"));
    const auto& carryOn = onClick("/Canvas/RulesNotFollowed/Window/CarryOn");
    EXPECT_TRUE(has(carryOn, "Hide", gm->rulesNotFollowedPanel.get()));
    EXPECT_TRUE(has(carryOn, "Show", gm->levelObjective.get()));
    EXPECT_TRUE(has(onClick("/Canvas/LevelComplete/Window/Next"), "Next"));
    EXPECT_TRUE(has(onClick("/Canvas/LevelComplete/Window/DoubleCoins"), "CoinsDoubleLevelComplete"));
    EXPECT_TRUE(has(onClick("/Canvas/DoubleCoins/Window/Ok"), "Ok_DoubleCoins"));
    EXPECT_TRUE(has(onClick("/Canvas/Pause/Window/Resume"), "ReumeButton"));
    EXPECT_TRUE(has(onClick("/Canvas/GamePlayUI/Pause"), "PauseButton"));
    EXPECT_TRUE(has(onClick("/Canvas/ModeSelection/Info/Play"), "OpenModesInEnv"));
    // Sound and Music report through onValueChanged and not onClick, so they are read from the
    // controller's references without the path lookup.
    EXPECT_TRUE(has(gm->Sound->onValueChanged, "SetSound"));
    EXPECT_TRUE(has(gm->Music->onValueChanged, "SetMusic"));
}

TEST_F(GamePlaySceneTest, SignalHeadsShowOneLampAndCrossingsNeverShowGreenBothWays) {
    std::vector<game::TrafficLightCycle*> heads;
    world.forEachObject([&](SceneObject& o) {
        if (auto* c = o.getComponent<game::TrafficLightCycle>()) heads.push_back(c);
    });
    // With no heads the loops would check nothing and the test would pass.
    ASSERT_FALSE(heads.empty());
    // 30 * 22 is 660 frames, or 22 seconds of scene time.
    for (int frame = 0; frame < 30 * 22; ++frame) { // a little over one whole cycle at 30 fps
        world.runFrame(1.0 / 30);
        // Lamps are examined every half second, at frames 0, 15 and so on up to 645, which makes
        // 44 samples.
        if (frame % 15) continue;
        for (auto* h : heads) {
            // Each active lamp adds 1, so a dark head gives 0 and two lamps lit together give 2;
            // both fail.
            const int lit =
                int(h->red->activeSelf()) + int(h->yellow->activeSelf()) + int(h->green->activeSelf());
            ASSERT_EQ(lit, 1) << h->object().name << " at frame " << frame;
        }
        for (auto* h : heads) {
            // Heads with the same parent belong to one crossing. Any name other than North or
            // South counts as the other direction, so renaming a head can move it to the wrong
            // side of the comparison.
            SceneObject* crossing = h->object().parent();
            bool northSouth = h->object().name == "North" || h->object().name == "South";
            for (auto* other : heads) {
                // True only for heads on different axes. North and South may be green together and
                // are skipped, while North and East are compared, and two active greens fail. Each
                // such pair is met twice, once from either side.
                const bool crossingWay =
                    northSouth != (other->object().name == "North" || other->object().name == "South");
                if (other->object().parent() == crossing && crossingWay) {
                    ASSERT_FALSE(h->green->activeSelf() && other->green->activeSelf()) << crossing->name;
                }
            }
        }
    }
}

// Free ride: the bike starts on one of the spawn points, on a street of the city, with no
// objective panel and both groups of mode zones offered to a new player.
class GamePlayFreeRideTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        // Has to come first, because the base SetUp copies the flag into GameConstants before
        // loading the scene.
        freeRide = true;
        GamePlaySceneTest::SetUp();
    }
};

TEST_F(GamePlayFreeRideTest, TheBikeStartsAtASpawnPointWithTheRidingControls) {
    for (int i = 0; i < 3; ++i)
        world.runFrame(1.0 / 60);
    SceneObject* bike = gm->bike.get();
    ASSERT_NE(bike, nullptr);
    bool atSpawn = false;
    // The half-unit tolerance allows for what the bike may move during the three frames already
    // run.
    for (const auto& spot : gm->randomSpawnPos)
        atSpawn = atSpawn || engine::length(spot->position() - bike->position()) < 0.5f;
    EXPECT_TRUE(atSpawn);
    EXPECT_FALSE(gm->levelObjective->activeSelf());
    EXPECT_TRUE(gm->gamePlayUI->activeSelf());
    EXPECT_TRUE(gm->checkpointLvlsContainer->activeSelf());
    EXPECT_TRUE(gm->speedCheckContainer->activeSelf());
    // Spawn points stand on the streets: within a street's width of one of the grid lines.
    for (const auto& spot : gm->randomSpawnPos) {
        const engine::Vec3 p = spot->position();
        bool onStreet = false;
        // A street runs along each line in both directions, so one coordinate near a line is
        // enough. A point at x -77, z 33 is 3 from the line at -80 and passes; x 40, z 40 is 40
        // from the nearest lines and fails.
        for (float line : {-160.0f, -80.0f, 0.0f, 80.0f, 160.0f})
            onStreet = onStreet || std::abs(p.x - line) < 6 || std::abs(p.z - line) < 6;
        EXPECT_TRUE(onStreet) << spot->name;
    }
}

TEST_F(GamePlayFreeRideTest, ACheckpointZoneOffersTheModeAndItsPlayButtonOpensTheLevel) {
    for (int i = 0; i < 3; ++i)
        world.runFrame(1.0 / 60);
    SceneObject* zone = world.find("/ModeZones/CheckPointZones/Zone0");
    ASSERT_NE(zone, nullptr);
    SceneObject* bike = gm->bike.get();
    // The bike is put straight into the zone instead of being ridden there. The frames after it
    // give physics time to report the overlap and the controller time to react.
    bike->setPosition(zone->position());
    for (int i = 0; i < 4; ++i)
        world.runFrame(1.0 / 60);
    ASSERT_TRUE(gm->modeSelection->activeSelf());
    EXPECT_EQ(gm->triggeredMode, game::Mode::CheckPoint);
    // Index 3 is the entry for the checkpoint mode, so the panel must show that entry's name, and
    // Zone0 must offer level 0.
    EXPECT_EQ(gm->modeNameText->text, gm->modeInfo[3].modeName);
    EXPECT_EQ(gm->modeLevel->text, "0");

    SceneObject* play = world.find("/Canvas/ModeSelection/Info/Play");
    ASSERT_NE(play, nullptr);
    // Runs the bindings stored in the scene, without a simulated touch, so it tests what the
    // button is wired to do and not whether it can be hit.
    engine::invokeAll(play->getComponent<engine::Button>()->onClick);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(gm->currentMode, game::Mode::CheckPoint);
    EXPECT_TRUE(gm->modeInfo[3].levels[0]->activeSelf());
    EXPECT_TRUE(gm->levelObjective->activeSelf());
    // Once a mode level is open, the checkpoint zones must be gone, although they were offered at
    // the start of the free ride.
    EXPECT_FALSE(gm->checkpointLvlsContainer->activeSelf());
}

} // namespace
