// The ad-mediation agent: the one shared object through which the game asks for interstitials,
// rewarded videos and the banner, and hears back when they load, fail, open, pay and close.
// Two providers stand behind it: none (nothing is ever ready unless a test says otherwise) and
// house ads, drawn by the game's own screen (HouseAdScreen) for the game's own bikes and modes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kits::ads {

/// Handlers subscribed to one agent event. Firing walks a snapshot, so a handler may subscribe or
/// unsubscribe others while it runs (the change counts from the next firing).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    /// Adds a handler; the id removes it again.
    Id subscribe(Handler handler) {
        m_handlers.emplace_back(++m_lastId, std::move(handler));
        return m_lastId;
    }
    void unsubscribe(Id id) {
        std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
    }
    void clear() { m_handlers.clear(); }
    std::size_t size() const { return m_handlers.size(); }

    /// Runs every handler in subscription order.
    void fire(Args... args) const {
        auto snapshot = m_handlers;
        for (const auto& entry : snapshot)
            entry.second(args...);
    }

private:
    std::vector<std::pair<Id, Handler>> m_handlers;
    Id m_lastId = 0;
};

enum class BannerSize {
    Smart, ///< adapts to the screen width
    Standard,
    Large,
    Rectangle
};
enum class BannerPosition { Top, Bottom };

enum class AdFormat { Interstitial, RewardedVideo };

/// Who fills the ads: nobody, or the game's own house ads.
enum class AdProvider { None, House };

/// Draws house ads. The agent opens one full-screen ad at a time and hears once when it goes away.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    /// Opens the ad; `closed(watchedToEnd)` runs once, when it closes (watchedToEnd: a rewarded
    /// video played to its end).
    virtual void present(AdFormat format, std::function<void(bool watchedToEnd)> closed) = 0;
    virtual void setBannerVisible(bool visible) = 0;
};

enum class AdErrorCode {
    NoFill,    ///< the network had no ad to give
    NotLoaded, ///< show asked for an ad that is not ready
};

struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

/// What a finished rewarded video grants.
struct Reward {
    std::string name = "reward";
    int amount = 1;
};

/// How the stand-in network behaves. By default every load finds no ad, so every "ready" answer
/// is false; tests turn fills on to walk the paths a real network would take.
struct Simulation {
    /// initialise() fires the initialisation-completed event (with any non-empty key).
    bool initialisationCompletes = true;
    bool interstitialFills = false;
    bool rewardedVideoFills = false;
    bool bannerFills = false;
    /// Granted by each rewarded video watched to its end.
    Reward reward;
};

/// How often each request reached the agent, so tests can tell "asked and refused" from "never asked".
struct Counters {
    int interstitialLoads = 0;
    int interstitialShowRequests = 0;
    int interstitialsShown = 0;
    int rewardedVideoLoads = 0;
    int rewardedVideoShowRequests = 0;
    int rewardedVideosShown = 0;
    int rewardsGranted = 0;
    int bannerLoads = 0;
    int bannerDisplayRequests = 0;
};

/// The shared agent of the ad-mediation service. Every call returns at once; nothing blocks, nothing
/// touches the network. Without a provider every event fires inside the call that causes it; a
/// house ad closes later, when its screen says so. Loads are served whether or not initialise() ran.
class AdAgent {
public:
    /// The one agent of the process.
    static AdAgent& shared();

    AdAgent() = default;
    AdAgent(const AdAgent&) = delete;
    AdAgent& operator=(const AdAgent&) = delete;

    // ---- start-up ----
    /// Checks the integration and writes one diagnostic line about it.
    void validateIntegration();
    /// Whether the game stands still while an ad covers it: time scale 0 and sound paused from the
    /// ad's opening to its close, then both as they were.
    void setPauseGameWhileAdShows(bool pause) { m_pauseWhileShowing = pause; }
    bool pausesGameWhileAdShows() const { return m_pauseWhileShowing; }
    /// Starts the service with the build's application key. The key is never logged in full. The
    /// first call with a key fires `initialisationCompleted`; later calls are ignored; an empty key
    /// is refused with a warning and completes nothing.
    void initialise(std::string_view applicationKey);
    bool initialised() const { return m_initialised; }

    // ---- interstitials ----
    /// Asks for an interstitial; fires `interstitialLoaded` or `interstitialLoadFailed`.
    void loadInterstitial();
    bool isInterstitialReady() const { return m_interstitialReady; }
    /// Shows the loaded interstitial (opened, then closed; it is used up) or, when none is ready or
    /// another ad is on screen, fires `interstitialShowFailed`. Writes one diagnostic line either way.
    void showInterstitial();

    // ---- rewarded videos ----
    /// Asks for a rewarded video; fires `rewardedVideoLoaded` or `rewardedVideoLoadFailed`.
    void loadRewardedVideo();
    bool isRewardedVideoAvailable() const { return m_rewardedVideoReady; }
    /// Plays the loaded video (opened, rewarded when watched to its end, closed; it is used up) or,
    /// when none is available or another ad is on screen, fires `rewardedVideoShowFailed`. Writes
    /// one diagnostic line either way. `onWatched` is the asker's own reward: it runs once, after
    /// `rewardedVideoRewarded`, only when the video was watched to its end.
    void showRewardedVideo(std::function<void()> onWatched = {});

    // ---- banner ----
    /// Asks for a banner of that size at that edge; fires `bannerLoaded` or `bannerLoadFailed`.
    void loadBanner(BannerSize size, BannerPosition position);
    /// Shows the loaded banner; without one there is nothing to show. One diagnostic line.
    void displayBanner();
    void hideBanner();
    /// Drops the banner; a new load is needed to show one again.
    void destroyBanner();
    bool isBannerLoaded() const { return m_bannerLoaded; }
    /// True from a full-screen ad's opening to its close.
    bool isShowingAd() const { return m_showing; }
    bool isBannerVisible() const { return m_bannerVisible; }
    BannerSize bannerSize() const { return m_bannerSize; }
    BannerPosition bannerPosition() const { return m_bannerPosition; }

    // ---- events ----
    Event<> initialisationCompleted;
    Event<> interstitialLoaded;
    Event<const AdError&> interstitialLoadFailed;
    Event<> interstitialOpened;
    Event<const AdError&> interstitialShowFailed;
    Event<> interstitialClosed;
    Event<> rewardedVideoLoaded;
    Event<const AdError&> rewardedVideoLoadFailed;
    Event<> rewardedVideoOpened;
    Event<const Reward&> rewardedVideoRewarded;
    Event<const AdError&> rewardedVideoShowFailed;
    Event<> rewardedVideoClosed;
    Event<> bannerLoaded;
    Event<const AdError&> bannerLoadFailed;

    // ---- provider ----
    void setProvider(AdProvider provider) { m_provider = provider; }
    AdProvider provider() const { return m_provider; }
    /// The screen that draws house ads; one at a time, the first to come stays.
    void setPresenter(AdPresenter* presenter);
    /// Forgets `presenter` (a screen being destroyed); an ad it had open counts as closed.
    void clearPresenter(AdPresenter* presenter);

    // ---- for tests ----
    void setSimulation(const Simulation& simulation) { m_simulation = simulation; }
    const Simulation& simulation() const { return m_simulation; }
    const Counters& counters() const { return m_counters; }
    /// Back to a fresh, uninitialised agent: no handlers, no loaded ads, default simulation, no
    /// provider.
    void reset();

private:
    bool fills(bool simulated) const;
    /// Opens a full-screen ad through the provider; `closed` runs when it goes away.
    void present(AdFormat format, std::function<void(bool watchedToEnd)> closed);
    void pauseGame();
    void resumeGame();

    AdProvider m_provider = AdProvider::None;
    AdPresenter* m_presenter = nullptr;
    bool m_showing = false;
    std::function<void(bool)> m_onClosed; // the open ad's close, kept for clearPresenter
    float m_savedTimeScale = 1;
    bool m_savedSoundPause = false;
    Simulation m_simulation;
    Counters m_counters;
    bool m_initialised = false;
    bool m_pauseWhileShowing = false;
    bool m_interstitialReady = false;
    bool m_rewardedVideoReady = false;
    bool m_bannerLoaded = false;
    bool m_bannerVisible = false;
    BannerSize m_bannerSize = BannerSize::Smart;
    BannerPosition m_bannerPosition = BannerPosition::Top;
};

} // namespace kits::ads
