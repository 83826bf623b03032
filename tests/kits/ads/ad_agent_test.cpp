// The ad agent as the game meets it: with no ad network nothing is ever ready and every show
// fails through its callback; with a simulated fill an ad loads, shows once and pays once.
#include "kits/ads/ad_agent.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using kits::ads::AdAgent;
using kits::ads::AdError;
using kits::ads::AdErrorCode;
using kits::ads::Reward;

namespace {

// Each test talks to the one shared agent, which is reset before and after it. The handlers
// subscribed here turn every event into a line of text in heard, so a test can compare both what
// fired and in which order.
class AdAgentTest : public ::testing::Test {
protected:
    AdAgentTest() {
        engine::log::setQuiet(true);
        engine::log::clear();
        // The agent is shared by the whole process, so state left by an earlier test has to go
        // before this one subscribes and starts.
        agent.reset();
        // Every event the game can hear, written down in the order it fires.
        agent.initialisationCompleted.subscribe([this] { heard.push_back("init completed"); });
        agent.interstitialLoaded.subscribe([this] { heard.push_back("interstitial loaded"); });
        agent.interstitialLoadFailed.subscribe([this](const AdError& e) { failure("interstitial load", e); });
        agent.interstitialOpened.subscribe([this] { heard.push_back("interstitial opened"); });
        agent.interstitialShowFailed.subscribe([this](const AdError& e) { failure("interstitial show", e); });
        agent.interstitialClosed.subscribe([this] { heard.push_back("interstitial closed"); });
        agent.rewardedVideoLoaded.subscribe([this] { heard.push_back("video loaded"); });
        agent.rewardedVideoLoadFailed.subscribe([this](const AdError& e) { failure("video load", e); });
        agent.rewardedVideoOpened.subscribe([this] { heard.push_back("video opened"); });
        // The reward's name and amount go into the text, so {"Coins", 2000} is recorded as
        // "rewarded Coins 2000" and a wrong payout fails the comparison.
        agent.rewardedVideoRewarded.subscribe([this](const Reward& r) {
            heard.push_back("rewarded " + r.name + " " + std::to_string(r.amount));
        });
        agent.rewardedVideoShowFailed.subscribe([this](const AdError& e) { failure("video show", e); });
        agent.rewardedVideoClosed.subscribe([this] { heard.push_back("video closed"); });
        agent.bannerLoaded.subscribe([this] { heard.push_back("banner loaded"); });
        agent.bannerLoadFailed.subscribe([this](const AdError& e) { failure("banner load", e); });
    }
    // The handlers capture this fixture's address and the agent outlives it, so the reset belongs
    // here, before the fixture is gone.
    ~AdAgentTest() override { agent.reset(); }

    // Any code other than NoFill is written as "not loaded".
    void failure(const std::string& what, const AdError& e) {
        heard.push_back(what + " failed: " + (e.code == AdErrorCode::NoFill ? "no fill" : "not loaded"));
    }
    // Hands over the events so far and empties the list, so the next check sees only what fired
    // since this call.
    std::vector<std::string> take() {
        auto h = heard;
        heard.clear();
        return h;
    }

    AdAgent& agent = AdAgent::shared();
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

TEST_F(AdAgentTest, InitialiseCompletesOnceAndNeverLogsTheWholeKey) {
    agent.validateIntegration();
    agent.setPauseGameWhileAdShows(true);
    agent.initialise("7c08e2d6b");
    agent.initialise("7c08e2d6b"); // a later scene's start-up: already running
    EXPECT_EQ(take(), Heard{"init completed"});
    EXPECT_TRUE(agent.initialised());
    EXPECT_TRUE(agent.pausesGameWhileAdShows());
    // The log may show the key's last four characters but neither the whole key nor its first
    // five. One line with the ending is enough, hence the or across all lines.
    bool hinted = false;
    for (const std::string& line : engine::log::lines()) {
        EXPECT_EQ(line.find("7c08e2d6b"), std::string::npos) << line;
        EXPECT_EQ(line.find("7c08e"), std::string::npos) << line;
        hinted = hinted || line.find("2d6b") != std::string::npos;
    }
    EXPECT_TRUE(hinted);
}

TEST_F(AdAgentTest, EmptyKeyOrFailingStartCompletesNothing) {
    agent.initialise("");
    EXPECT_FALSE(agent.initialised());
    EXPECT_TRUE(take().empty());

    // The second case has a usable key but a start that never completes, so the simulation must be
    // set before initialise is called.
    kits::ads::Simulation offline;
    offline.initialisationCompletes = false;
    agent.setSimulation(offline);
    agent.initialise("7c08e2d6b");
    EXPECT_TRUE(take().empty());
}

TEST_F(AdAgentTest, WithoutANetworkNothingIsReadyAndEveryShowFails) {
    agent.initialise("7c08e2d6b");
    // Drops "init completed", so the next comparison holds only the load results.
    take();
    agent.loadInterstitial();
    agent.loadRewardedVideo();
    agent.loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
    EXPECT_EQ(take(), (Heard{"interstitial load failed: no fill", "video load failed: no fill",
                             "banner load failed: no fill"}));
    EXPECT_FALSE(agent.isInterstitialReady());
    EXPECT_FALSE(agent.isRewardedVideoAvailable());
    EXPECT_FALSE(agent.isBannerLoaded());

    // Clears the lines logged by the start and the loads, so the count of three below covers the
    // show calls alone.
    engine::log::clear();
    agent.showInterstitial();
    agent.showRewardedVideo();
    agent.displayBanner();
    // Three shows give two events: a banner that cannot be displayed leaves only a log line.
    EXPECT_EQ(take(), (Heard{"interstitial show failed: not loaded", "video show failed: not loaded"}));
    EXPECT_FALSE(agent.isBannerVisible());
    EXPECT_EQ(engine::log::lines().size(), 3u) << "one line per show request";
    // A request is counted even when it fails; the shown and granted counters stay at zero.
    EXPECT_EQ(agent.counters().interstitialShowRequests, 1);
    EXPECT_EQ(agent.counters().interstitialsShown, 0);
    EXPECT_EQ(agent.counters().rewardsGranted, 0);
}

TEST_F(AdAgentTest, SimulatedRewardedVideoPaysOnceThenNeedsANewLoad) {
    kits::ads::Simulation fill;
    fill.rewardedVideoFills = true;
    fill.reward = {"Coins", 2000};
    agent.setSimulation(fill);

    EXPECT_FALSE(agent.isRewardedVideoAvailable()) << "available only once loaded";
    agent.loadRewardedVideo();
    EXPECT_TRUE(agent.isRewardedVideoAvailable());
    // Discards "video loaded" before the show is compared.
    take();
    agent.showRewardedVideo();
    // The simulated show runs from opening to closing inside the call, so all three events are
    // already here, with the reward before the close.
    EXPECT_EQ(take(), (Heard{"video opened", "rewarded Coins 2000", "video closed"}));
    EXPECT_FALSE(agent.isRewardedVideoAvailable());

    agent.showRewardedVideo();
    EXPECT_EQ(take(), Heard{"video show failed: not loaded"});
    // Two requests but one grant: the refused second show pays nothing.
    EXPECT_EQ(agent.counters().rewardsGranted, 1);
    EXPECT_EQ(agent.counters().rewardedVideoShowRequests, 2);
}

TEST_F(AdAgentTest, SimulatedInterstitialIsUsedUpBeforeCloseHandlersReload) {
    kits::ads::Simulation fill;
    fill.interstitialFills = true;
    agent.setSimulation(fill);
    // What the game's callers do: load the next one as soon as the last one closes.
    agent.interstitialClosed.subscribe([this] { agent.loadInterstitial(); });

    agent.loadInterstitial();
    take();
    agent.showInterstitial();
    EXPECT_EQ(take(), (Heard{"interstitial opened", "interstitial closed", "interstitial loaded"}));
    EXPECT_TRUE(agent.isInterstitialReady());
    EXPECT_EQ(agent.counters().interstitialsShown, 1);
}

TEST_F(AdAgentTest, SimulatedBannerShowsHidesAndGoesWhenDestroyed) {
    kits::ads::Simulation fill;
    fill.bannerFills = true;
    agent.setSimulation(fill);
    agent.loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
    EXPECT_EQ(take(), Heard{"banner loaded"});
    agent.displayBanner();
    EXPECT_TRUE(agent.isBannerVisible());
    agent.hideBanner();
    EXPECT_FALSE(agent.isBannerVisible());
    agent.displayBanner();
    // Destroyed while visible: the banner must disappear at once and also lose its load, which the
    // display call after it checks.
    agent.destroyBanner();
    EXPECT_FALSE(agent.isBannerVisible());
    agent.displayBanner();
    EXPECT_FALSE(agent.isBannerVisible()) << "a destroyed banner needs a new load";
}

TEST_F(AdAgentTest, UnsubscribedHandlersHearNothing) {
    int calls = 0;
    // Keeps the id because unsubscribe needs it. The second show still fails, but calls stays at 1
    // since this handler is no longer attached.
    auto id = agent.rewardedVideoShowFailed.subscribe([&](const AdError&) { ++calls; });
    agent.showRewardedVideo();
    agent.rewardedVideoShowFailed.unsubscribe(id);
    agent.showRewardedVideo();
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

// A house-ad screen that the test closes by hand.
struct FakeScreen : kits::ads::AdPresenter {
    std::vector<kits::ads::AdFormat> opened;
    // The agent's callback for the open ad: true means watched to the end, false means closed
    // early.
    std::function<void(bool)> close;
    bool banner = false;
    void present(kits::ads::AdFormat format, std::function<void(bool)> closed) override {
        opened.push_back(format);
        // Stored rather than called, so the ad stays open until the test calls close and the state
        // in between can be checked.
        close = std::move(closed);
    }
    void setBannerVisible(bool visible) override { banner = visible; }
};

// Adds the house provider, pausing and a screen to the recording fixture. Time scale and listener
// pause are global, so they are set to running values before and after each test.
class HouseAdsTest : public AdAgentTest {
protected:
    HouseAdsTest() {
        agent.setProvider(kits::ads::AdProvider::House);
        agent.setPauseGameWhileAdShows(true);
        agent.setPresenter(&screen);
        engine::time().timeScale = 1;
        engine::AudioListener::setPause(false);
    }
    // Runs before the screen member is destroyed, so the agent is reset while its presenter is
    // still valid. The globals are set after the reset, so they end at running values whatever an
    // open ad had changed.
    ~HouseAdsTest() override {
        agent.reset();
        engine::time().timeScale = 1;
        engine::AudioListener::setPause(false);
    }
    FakeScreen screen;
};

} // namespace

TEST_F(HouseAdsTest, VideoWatchedToItsEndPaysItsAskerAndTheGameResumesAsItWas) {
    agent.loadRewardedVideo();
    ASSERT_TRUE(agent.isRewardedVideoAvailable()) << "the house screen fills every request";
    // With the default of 1, an agent that simply set 1 on closing would pass unnoticed; 0.5 shows
    // that the earlier value was kept.
    engine::time().timeScale = 0.5f; // a slowed ride: the ad must bring back exactly this
    int paid = 0;
    agent.showRewardedVideo([&] { ++paid; });
    ASSERT_EQ(screen.opened.size(), 1u);
    EXPECT_TRUE(agent.isShowingAd());
    EXPECT_EQ(engine::time().timeScale, 0.0f);
    EXPECT_TRUE(engine::AudioListener::getPause());
    EXPECT_EQ(paid, 0) << "nothing is paid before the video ends";

    screen.close(true);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(agent.isShowingAd());
    EXPECT_EQ(engine::time().timeScale, 0.5f);
    EXPECT_FALSE(engine::AudioListener::getPause());
    // FakeScreen keeps its callback after use, so this calls the agent a second time for an ad
    // that is already over.
    screen.close(true); // a second close from a confused screen pays nothing more
    EXPECT_EQ(paid, 1);
    // Nothing was taken during this test, so the list covers it from the load on and also shows
    // that the second close fired no event.
    EXPECT_EQ(heard, (std::vector<std::string>{"video loaded", "video opened", "rewarded reward 1",
                                               "video closed"}));
}

TEST_F(HouseAdsTest, VideoClosedEarlyPaysNothingAndAPausedGameStaysPaused) {
    agent.loadRewardedVideo();
    // Paused before the ad opens: closing must bring back 0 and a paused listener, not start the
    // game running.
    engine::time().timeScale = 0;
    engine::AudioListener::setPause(true);
    int paid = 0;
    agent.showRewardedVideo([&] { ++paid; });
    screen.close(false);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(engine::time().timeScale, 0.0f);
    EXPECT_TRUE(engine::AudioListener::getPause());
    EXPECT_EQ(agent.counters().rewardsGranted, 0);
}

TEST_F(HouseAdsTest, OneAdAtATimeAndAScreenThatGoesClosesItsAd) {
    agent.loadInterstitial();
    agent.loadRewardedVideo();
    agent.showInterstitial();
    // The refused video must neither reach the screen nor call its reward callback, and it keeps
    // its load.
    agent.showRewardedVideo([] { FAIL() << "a second ad never opens over the first"; });
    EXPECT_EQ(screen.opened.size(), 1u);
    EXPECT_TRUE(agent.isRewardedVideoAvailable()) << "the refused video is still there for later";

    // The interstitial is still open here; removing its screen has to end it and restore the time
    // scale, since nobody is left to call close.
    agent.clearPresenter(&screen);
    EXPECT_FALSE(agent.isShowingAd());
    EXPECT_EQ(engine::time().timeScale, 1.0f);
    EXPECT_FALSE(agent.isRewardedVideoAvailable()) << "nothing can draw it any more";
}

TEST_F(HouseAdsTest, BannerIsDrawnByTheScreen) {
    agent.loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
    // The agent passes visibility straight to the presenter, so the flag has changed by the time
    // each call returns.
    agent.displayBanner();
    EXPECT_TRUE(screen.banner);
    agent.hideBanner();
    EXPECT_FALSE(screen.banner);
}
