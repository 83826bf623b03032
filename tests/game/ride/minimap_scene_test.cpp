// The shipped riding scene's minimap in every mode, free ride included: shown once the ride starts,
// roads painted from the city (and the stunt course when a stunt level is ridden), the bike at
// its centre on a road, and markers on the ridden level's finish or on the free ride's zones.
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/scene/content_catalogue.h"
#include "engine/store/preference_store.h"
#include "engine/ui/controls.h"
#include "game/core/game_constants.h"
#include "game/ride/game_manger.h"
#include "kits/minimap/minimap.h"
#include "tests/game/shipped_content.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SceneObject;

// One parameterised test rides the shipped scene once for each row of a case table and inspects
// the minimap that results. A row names the mode, the preference key holding its level and whether
// the helmet button must be pressed before the ride begins. The fixture writes those values to the
// store and the free ride flag before loading the scene, because the controller picks its level
// from them. The test then checks the map in order: visibility, roads, the bike's place, zone
// markers and level markers.
struct RideCase {
    const char* name;
    bool freeRide;
    int mode;
    const char* levelKey;
    int level;
    bool helmet; // the ride starts from the objective panel's helmet button
};

class MinimapSceneTest : public ::testing::TestWithParam<RideCase> {
protected:
    void SetUp() override {
        const RideCase& c = GetParam();
        engine::PreferenceStore::setCurrent(&store);
        store.setInt("SelectedMode", c.mode);
        // Progress is kept under a different key for some modes, so the row supplies the key along
        // with the number.
        store.setInt(c.levelKey, c.level);
        game::GameConstants::freemode = c.freeRide ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("GamePlayFinal", error)) << error;
        gm = world.find("GameManager")->getComponent<game::GameManger>();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        game::GameConstants::freemode = 0;
        engine::PreferenceStore::setCurrent(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(1.0 / 60);
    }

    engine::PreferenceStore store;
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
    engine::World world;
    game::GameManger* gm = nullptr;
};

TEST_P(MinimapSceneTest, TheRideHasItsMapWithRoadsAndMarkers) {
    const RideCase& c = GetParam();
    frames(2);
    ASSERT_NE(gm->minimap.get(), nullptr);
    // Rows with an objective panel prove first that the map is hidden, then press the helmet to
    // start the ride. The other rows go straight on, and their map must appear without any press.
    if (c.helmet) {
        EXPECT_FALSE(gm->minimap->activeInHierarchy()) << "no map over the objective panel";
        SceneObject* helmet = world.find("/Canvas/Objective/Window/Helmet");
        ASSERT_NE(helmet, nullptr);
        ASSERT_TRUE(gm->levelObjective->activeSelf());
        engine::invokeAll(helmet->getComponent<engine::Button>()->onClick);
    }
    frames(3);

    ASSERT_TRUE(gm->minimap->activeInHierarchy());
    auto* map = gm->minimap->getComponent<kits::Minimap>();
    ASSERT_NE(map, nullptr);
    const kits::RoadPicture& roads = map->roads();
    EXPECT_GE(roads.footprints().size(), 36u) << "twenty street halves and sixteen pavements at least";
    ASSERT_NE(map->mapView()->picture, nullptr);

    SceneObject* bike = gm->bike.get();
    ASSERT_NE(bike, nullptr);
    // mapPoint() is measured from the centre of the map, so a followed bike sits at 0, 0 wherever
    // it is in the city.
    const engine::Vec2 atBike = map->mapPoint(bike->position());
    EXPECT_NEAR(atBike.x, 0, 1e-3f) << "the map follows the ridden bike";
    EXPECT_NEAR(atBike.y, 0, 1e-3f);
    // Roads are painted light, so a strong red channel under the bike tells road from background.
    const engine::Color under = roads.colorAt(bike->position());
    EXPECT_GT(under.r, 0.8f) << "the bike starts on a painted road";

    if (c.freeRide || c.mode == 2) {
        int zones = 0;
        for (const char* group : {"/ModeZones/CheckPointZones", "/ModeZones/SpeedCheckZones"}) {
            SceneObject* g = world.find(group);
            ASSERT_NE(g, nullptr);
            for (std::size_t i = 0; i < g->childCount(); ++i) {
                // The zone markers must exist in both kinds of ride; only their visibility
                // differs. Looking for the marker alone would therefore prove nothing about what
                // the player sees.
                const kits::MapMarker* m = map->markerFor(*g->child(i));
                ASSERT_NE(m, nullptr) << g->child(i)->path();
                EXPECT_EQ(m->view->activeSelf(), c.freeRide) << "zones are offered in free ride only";
                ++zones;
            }
        }
        // Counting the zones keeps the loops above from passing on empty groups.
        EXPECT_EQ(zones, 4);
    }
    if (!c.freeRide) {
        const game::LevelElements* level = gm->currentLevelElements();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->endPoint.get(), nullptr);
        const kits::MapMarker* finish = map->markerFor(*level->endPoint);
        ASSERT_NE(finish, nullptr);
        EXPECT_TRUE(finish->view->activeSelf());
        EXPECT_EQ(finish->style.shape, kits::MarkerShape::Flag);
        ASSERT_FALSE(level->checkPoints.empty());
        // At the start of a level no checkpoint has been passed, so the first in the list is the
        // one to show.
        const kits::MapMarker* next = map->markerFor(*level->checkPoints.front());
        ASSERT_NE(next, nullptr);
        EXPECT_TRUE(next->view->activeSelf()) << "the next checkpoint";
    }
    // Finishes of levels not being ridden stay off the map.
    const game::LevelElements* other =
        gm->modeInfo[c.mode == 1 ? 0 : 1].levels[0]->getComponent<game::LevelElements>();
    EXPECT_FALSE(map->markerFor(*other->endPoint)->view->activeSelf());
}

// The last argument names each run after its row, so a failure reads as Rules or FreeRide instead
// of a number. The names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryMode, MinimapSceneTest,
                         ::testing::Values(RideCase{"Rules", false, 0, "SelectedLevel", 6, true},
                                           RideCase{"Stunts", false, 1, "SelectedLevel", 4, true},
                                           RideCase{"FreeRideLoop", false, 2, "SelectedLevel", 0, false},
                                           RideCase{"CheckPoint", false, 3, "CheckPointLvl", 2, true},
                                           RideCase{"SpeedCheck", false, 4, "SpeedCheck", 3, true},
                                           RideCase{"FreeRide", true, 0, "SelectedLevel", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
