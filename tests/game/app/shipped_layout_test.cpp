// Every shipped scene laid out at every window shape, each of its panels shown in turn: nothing a
// player touches overlaps, sits in a notch or is too small for a thumb, no text collides or runs
// off its panel, and no panel hides the showroom's bike and rider. The riding scene is checked as
// a level starts (its objective up) and as the free ride starts (the riding controls up, the
// offers of the mode zones over them). One world loads the shared assets once for all of them.
// The phones lay targets and texts out at their minimum sizes; the screens not yet arranged for
// that are listed, and each must still need it (a mended one comes off the list).
#include "engine/core/log.h"
#include "engine/render/layout_check.h"
#include "engine/store/preference_store.h"
#include "game/core/game_constants.h"
#include "tests/game/shipped_content.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Screens whose targets and texts, grown to a phone's 44 and 12 page pixels, still collide on a
// phone: their faults at the phones are left out. Everything else, the riding controls and the
// pause panels among it, is clear at every phone.
const std::vector<std::string> kNotYetArrangedForPhones = {
    "/Canvas/Outfit",
    "/Canvas/Paint",
    "/Canvas/BikeSelection",
};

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
    const std::vector<engine::LayoutShape> phones = engine::phoneLayoutShapes();
    std::set<std::string> stillNeeded;
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::string(s.scene) + (s.freeRide ? " (free ride)" : ""));
        game::GameConstants::freemode = s.freeRide ? 1 : 0;
        std::vector<engine::LayoutFault> faults;
        std::string error;
        ASSERT_TRUE(engine::checkSceneLayout(world, s.scene, engine::everyLayoutShape(), faults, error))
            << error;
        std::erase_if(faults, [&](const engine::LayoutFault& f) {
            if (std::none_of(phones.begin(), phones.end(), [&](const engine::LayoutShape& p) {
                    return p.name == f.shape && p.minimum.target > 0;
                }))
                return false;
            for (const std::string& screen : kNotYetArrangedForPhones)
                if (f.panel.starts_with(screen) || f.what.find(screen) != std::string::npos) {
                    stillNeeded.insert(screen);
                    return true;
                }
            return false;
        });
        std::string report;
        for (const engine::LayoutFault& f : faults)
            report += f.line() + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
    }
    for (const std::string& screen : kNotYetArrangedForPhones)
        EXPECT_TRUE(stillNeeded.contains(screen))
            << screen << " is clear on every phone: take it off the list";
}

} // namespace
