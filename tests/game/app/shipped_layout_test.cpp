// Every shipped scene laid out at every window shape, each of its panels shown in turn: nothing a
// player touches overlaps, sits in a notch or is too small for a thumb, no text collides or runs
// off its panel, and no panel hides the showroom's bike and rider. The riding scene is checked as
// a level starts (its objective up) and as the free ride starts (the riding controls up, the
// offers of the mode zones over them).
#include "engine/core/log.h"
#include "engine/render/layout_check.h"
#include "engine/store/preference_store.h"
#include "game/core/game_constants.h"
#include "tests/game/shipped_content.h"

namespace {

struct Screen {
    const char* scene;
    bool freeRide = false;
};

class ShippedLayoutTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        engine::PreferenceStore::setCurrent(&store);
        game::GameConstants::freemode = GetParam().freeRide ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(gametest::openShippedContent(world, catalogue));
    }
    void TearDown() override {
        game::GameConstants::freemode = 0;
        engine::PreferenceStore::setCurrent(nullptr);
    }

    engine::PreferenceStore store;
    engine::World world;
    engine::ContentCatalogue catalogue{MOTOCITY_CONTENT_DIR};
};

TEST_P(ShippedLayoutTest, NoScreenCollidesAtAnyShape) {
    std::vector<engine::LayoutFault> faults;
    std::string error;
    ASSERT_TRUE(
        engine::checkSceneLayout(world, GetParam().scene, engine::standardLayoutShapes(), faults, error))
        << error;
    std::string report;
    for (const engine::LayoutFault& f : faults)
        report += f.line() + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedLayoutTest,
                         ::testing::Values(Screen{"Splash"}, Screen{"MainMenu"}, Screen{"GamePlayFinal"},
                                           Screen{"GamePlayFinal", true}, Screen{"CutScene"}, Screen{"Race"},
                                           Screen{"Sandbox"}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             return std::string(p.param.scene) + (p.param.freeRide ? "FreeRide" : "");
                         });

} // namespace
