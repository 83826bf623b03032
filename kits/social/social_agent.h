// The social-platform agent: initialisation with a completion handler and a hide-game handler,
// and the report that the application was opened. No social network is behind it; its own
// screens are represented by the hide/show callback, which tests and scenarios drive.
#pragma once

#include <functional>
#include <string_view>

namespace kits::social {

/// The name the agent goes by in diagnostic lines.
inline constexpr std::string_view kProductName = "Social";

class SocialAgent {
public:
    using InitDone = std::function<void()>;
    /// Runs with false when the agent's screens are about to hide the game, true when it shows again.
    using HideGame = std::function<void(bool isGameShown)>;

    /// The one agent of the process.
    static SocialAgent& shared();

    SocialAgent() = default;
    SocialAgent(const SocialAgent&) = delete;
    SocialAgent& operator=(const SocialAgent&) = delete;

    bool isInitialised() const { return m_initialised; }
    /// Starts the agent; `done` runs once it ends, successful or not (see setInitialisationFails).
    /// The hide-game handler is kept for the agent's screens.
    void initialise(InitDone done, HideGame onHideGame);
    /// Reports that the application was opened; one diagnostic line per report.
    void activateApp();
    int activations() const { return m_activations; }

    /// The agent's own screen covering the game (false) or leaving it (true): runs the hide-game
    /// handler given at initialisation, if any.
    void setGameShown(bool isGameShown);

    // ---- for tests ----
    void setInitialisationFails(bool fails) { m_fails = fails; }
    /// Back to a fresh, uninitialised agent.
    void reset();

private:
    bool m_initialised = false;
    bool m_fails = false;
    int m_activations = 0;
    HideGame m_onHideGame;
};

} // namespace kits::social
