// Every shipped scene laid out at every window shape, each of its panels shown in turn: nothing a
// player touches overlaps, sits in a notch or is too small for a thumb, no text collides or runs
// off its panel, and no panel hides the showroom's bike and rider. The riding scene is checked as
// a level starts (its objective up) and as the free ride starts (the riding controls up, the
// offers of the mode zones over them). One world loads the shared assets once for all of them.
// The phones lay targets and texts out at their minimum sizes.
#include "engine/core/log.h"
#include "engine/render/layout_check.h"
#include "engine/store/preference_store.h"
#include "game/core/game_constants.h"
#include "tests/game/shipped_content.h"

#include <string>
#include <vector>

namespace {

class ShippedLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        engine::PreferenceStore::setCurrent(&store);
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

TEST_F(ShippedLayoutTest, NoScreenCollidesAtAnyShape) {
    struct Screen {
        const char* scene;
        bool freeRide;
    };
    const Screen screens[] = {{"Splash", false},       {"MainMenu", false},      {"GamePlayFinal", false},
                              {"GamePlayFinal", true}, {"CutScene", false},      {"Race", false},
                              {"RaceWestEnd", false},  {"RaceEastNight", false}, {"Sandbox", false}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::string(s.scene) + (s.freeRide ? " (free ride)" : ""));
        game::GameConstants::freemode = s.freeRide ? 1 : 0;
        std::vector<engine::LayoutFault> faults;
        std::string error;
        ASSERT_TRUE(engine::checkSceneLayout(world, s.scene, engine::everyLayoutShape(), faults, error))
            << error;
        std::string report;
        for (const engine::LayoutFault& f : faults)
            report += f.line() + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
    }
}

} // namespace
