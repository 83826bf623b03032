// Scenario scripts: one command a line, driving the real game through the paths a player uses,
// with expectations that end the run with a clear message. The runner knows the world and the
// store; everything else it reaches through the hooks the application fills in.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The most frames one "frames" line or --frames runs: past it no run means what it says.
constexpr long kMaxScenarioFrames = 1'000'000;

class World;
class SceneObject;
class PreferenceStore;

struct ScenarioHooks {
    using ObjectAction = std::function<bool(SceneObject&, std::string& error)>;
    ObjectAction tap, down, up;
    std::function<bool(SceneObject&, float value, std::string& error)> slide;
    /// A key (or "pad_..." controller button) pressed, and let go, as the keyboard would: `key K`
    /// is both, `key K down` holds it (a pedal) until `key K up`.
    std::function<void(const std::string&key)> keyDown, keyUp;
    /// A finger put down on the widget of the object, moved by (dx, dy) window pixels evenly over
    /// `seconds` of frames, and lifted; runs those frames.
    std::function<bool(SceneObject&, float dx, float dy, float seconds, std::string& error)> drag;
    /// The scroll wheel turned by `notches` (positive away from the player) in one frame it runs.
    std::function<void(float notches)> scroll;
    /// A key held down through `seconds` of frames, then let go in one more frame; runs them.
    std::function<void(std::string key, float seconds)> hold;
    std::function<bool(SceneObject&, SceneObject& target, std::string& error)> teleport;
    std::function<bool(SceneObject&, float x, float y, float z, std::string& error)> velocity;
    /// Sets the object's world rotation to Euler angles in degrees where it stands, at rest.
    std::function<bool(SceneObject&, float x, float y, float z, std::string& error)> turn;
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    /// Runs one frame of the game (creating the first scene first when needed).
    std::function<void()> frame;
    /// Creates the first scene if no frame has run yet; false with `error` when it cannot load.
    std::function<bool(std::string& error)> ensureStarted;
    double frameTime = 1.0 / 60.0;
    /// Frames follow the real clock (a window): `wait` runs frames until that much real time has
    /// passed, not a count of fixed frames.
    bool realClock = false;
};

class Scenario {
public:
    enum Exit { kPassed = 0, kExpectFailed = 1, kBadInput = 2 };

    struct Command {
        int line = 0;
        std::vector<std::string> words;
    };

    /// Reads and checks every line; nullopt with `error` ("FILE:LINE: ...") for a bad command.
    static std::optional<Scenario> parse(const std::filesystem::path& file, std::string& error);
    static std::optional<Scenario> parseText(const std::string& text, const std::string& name,
                                             std::string& error);

    /// Runs the commands; messages for failures go to the log. Returns an Exit code.
    int run(World& world, PreferenceStore& prefs, const ScenarioHooks& hooks);

    const std::vector<Command>& commands() const { return m_commands; }

private:
    std::string m_name;
    std::vector<Command> m_commands;
};

/// Splits a scenario line into words: whitespace separated, "double quoted" words kept whole
/// (\" and \\ inside them are a quote and a backslash), everything after an unquoted # dropped.
std::vector<std::string> splitScenarioLine(const std::string& line, bool& unterminatedQuote);

} // namespace engine
