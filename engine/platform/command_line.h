// The motocity command line: flags, their checks and the help text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// A flag the game adds to the engine's own: "--NAME VALUE", VALUE one of `choices`.
struct GameOption {
    std::string name; ///< without the dashes
    std::vector<std::string> choices;
    std::string help; ///< one line for --help
};

struct CommandLine {
    bool headless = false;
    std::string scene;      ///< empty: the game's first scene
    std::string prefsDir;   ///< empty: the user's data directory
    std::string contentDir; ///< empty: the content shipped with the game
    std::uint64_t seed = 1;
    int fps = 60; ///< headless frame clock, frames per second of real time
    /// A window's frame rate: -1 when --fps was not given (the display's pace), 0 no limiter.
    int windowFps = -1;
    /// Renderer quality level 0-2 chosen on the command line; -1 leaves the default.
    int quality = -1;
    /// Memory the game is told the device has, in megabytes; 0 asks the platform.
    int deviceMemoryMB = 0;
    std::string scenario;
    long frames = -1;  ///< -1: until the window closes (or 1 frame headless without a scenario)
    bool soak = false; ///< no frame limit even headless: until the process is stopped
    std::string logFile;
    std::string audioOut;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    /// Window pixels kept clear at the left, top, right and bottom edges (a simulated notch).
    std::array<float, 4> safeArea{};
    /// The smallest touch target and text in window pixels (a phone's screen); zero: as authored.
    std::array<float, 2> uiMinimum{};
    bool dumpPrefs = false;
    std::string exportSave;  ///< write the save as JSON to this file, then exit
    std::string importSave;  ///< replace the save with this JSON file, then exit
    std::string listObjects; ///< print this scene's objects, components and fields, then exit
    std::string checkLayout; ///< lay this scene's screens out at every window shape, then exit
    bool timings = false;    ///< print frame-time figures and peak memory at exit
    bool verbose = false;    ///< information lines on the console too
    bool help = false;
    bool version = false;
    /// The game's own flags that were given, by name (see GameOption).
    std::map<std::string, std::string> gameOptions;
};

/// Parses argv (without the program name); nullopt with `error` for a bad flag or value.
/// `gameOptions` are the game's own flags, accepted besides the engine's.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error,
                                            const std::vector<GameOption>& gameOptions = {});
std::string usageText(const std::string& program, const std::vector<GameOption>& gameOptions = {});

} // namespace engine
