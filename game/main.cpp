// The motocity executable: the game's types and first scene handed to the engine's application
// shell, which does everything else.
#include "engine/core/haptics.h"
#include "engine/platform/application.h"
#include "engine/store/preference_store.h"
#include "game/core/save_schema.h"
#include "game/register_types.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"

#include <filesystem>

// SDL's D-Bus connection keeps one allocation until exit; the leak checker of sanitizer builds
// must not fail windowed runs over a library's own bookkeeping.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus";
}

int main(int argc, char** argv) {
    engine::GameDefinition game;
    game.name = "motocity";
    game.version = MOTOCITY_VERSION;
    game.firstScene = "Splash";
    // Content shipped beside the binary wins over the source tree the build came from.
    std::filesystem::path beside = std::filesystem::path(argv[0]).parent_path() / "content";
    std::error_code ec;
    game.contentDir = std::filesystem::exists(beside / "scenes", ec) ? beside
                                                                     : std::filesystem::path(MOTOCITY_CONTENT_DIR);
    game.registerTypes = game::registerTypes;
    game.options.push_back({"ads",
                            {"none", "house"},
                            "who fills the ads: nobody, or the game's own house ads "
                            "(default: house in a window, none headless)"});
    game.startServices = [](const engine::ServiceSetup& setup) {
        engine::haptics::setEnabled(engine::PreferenceStore::current().getInt("Vibration", 1) == 1);
        kits::analytics::AnalyticsAgent::shared().start(setup.saveDirectory);
        // Headless runs are tests and benchmarks: an ad covering the game would stop them.
        auto ads = setup.options.find("ads");
        const bool house = ads != setup.options.end() ? ads->second == "house" : !setup.headless;
        kits::ads::AdAgent::shared().setProvider(house ? kits::ads::AdProvider::House
                                                       : kits::ads::AdProvider::None);
    };
    game.checkSave = game::checkSave;
    return engine::runApplication(argc, argv, game);
}
