// The application shell every build runs: flags, the save store, the content catalogue, the
// platform back-end and the engine systems, then the main loop or a scenario. The game hands in
// its name, first scene and type registrations; the engine knows nothing else of it.
#pragma once

#include "engine/platform/command_line.h"
#include "engine/platform/save_transfer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class World;

/// What the game's outside services are started with.
struct ServiceSetup {
    std::filesystem::path saveDirectory; ///< the save store's folder
    bool headless = false;
    std::map<std::string, std::string> options; ///< the game's own flags that were given
};

struct GameDefinition {
    std::string name = "motocity";
    std::string version = "0.1.0";
    std::string firstScene;              ///< opens when --scene is not given
    std::filesystem::path contentDir;    ///< used unless --content is given
    std::function<void()> registerTypes; ///< the game's and kits' component types
    /// The game's own command-line flags.
    std::vector<GameOption> options;
    /// Starts the game's outside services once the save store is open (analytics keeps its event
    /// file beside the save).
    std::function<void(const ServiceSetup& setup)> startServices;
    /// Checks an --import-save file against the keys the game writes.
    SaveCheck checkSave;
};

/// Registers the engine's own component types and asset kinds (the game adds its own after).
void registerEngineTypes();

/// Runs the game; returns the process exit code (0 ok, 1 a scenario expectation failed, 2 bad input
/// or a missing device).
int runApplication(int argc, char** argv, const GameDefinition& game);

} // namespace engine
