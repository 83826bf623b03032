// The application shell every build runs: flags, the save store, the content catalogue, the
// platform back-end and the engine systems, then the main loop or a scenario. The game hands in
// its name, first scene and type registrations; the engine knows nothing else of it.
#pragma once

#include "engine/platform/save_transfer.h"

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class World;

struct GameDefinition {
    std::string name = "motocity";
    std::string version = "0.1.0";
    std::string firstScene;              ///< opens when --scene is not given
    std::filesystem::path contentDir;    ///< used unless --content is given
    std::function<void()> registerTypes; ///< the game's and kits' component types
    /// Starts the game's outside services once the save store is open; gets the store's folder
    /// (analytics keeps its event file beside the save).
    std::function<void(const std::filesystem::path& saveDirectory)> startServices;
    /// Checks each entry of an --import-save file against the keys the game writes.
    SaveEntryCheck checkSaveEntry;
};

/// Registers the engine's own component types and asset kinds (the game adds its own after).
void registerEngineTypes();

/// Runs the game; returns the process exit code (0 ok, 1 a scenario expectation failed, 2 bad input
/// or a missing device).
int runApplication(int argc, char** argv, const GameDefinition& game);

} // namespace engine
