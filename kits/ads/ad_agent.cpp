// The stand-in ad network: every request is answered at once from the simulation settings, so a
// run without ads and a test that scripts a watched video are equally deterministic.
#include "kits/ads/ad_agent.h"

#include "engine/core/log.h"

namespace kits::ads {
namespace {

AdError noFill(std::string_view what) {
    return {AdErrorCode::NoFill, "no " + std::string(what) + " to show"};
}
AdError notLoaded(std::string_view what) {
    return {AdErrorCode::NotLoaded, std::string(what) + " not ready"};
}

// Enough of the key to tell two builds apart in a log, never enough to reuse it.
std::string keyHint(std::string_view key) {
    if (key.size() < 8) return "";
    return " (application key ending " + std::string(key.substr(key.size() - 4)) + ")";
}

} // namespace

AdAgent& AdAgent::shared() {
    static AdAgent agent;
    return agent;
}

void AdAgent::validateIntegration() {
    engine::log::info("ads: integration check: stand-in agent, no ad network adapters");
}

void AdAgent::initialise(std::string_view applicationKey) {
    if (m_initialised) return;
    if (applicationKey.empty()) {
        engine::log::warning("ads: initialise refused: no application key in this build");
        return;
    }
    m_initialised = true;
    engine::log::info("ads: agent initialised" + keyHint(applicationKey));
    if (m_simulation.initialisationCompletes) initialisationCompleted.fire();
}

void AdAgent::loadInterstitial() {
    ++m_counters.interstitialLoads;
    if (m_interstitialReady || m_simulation.interstitialFills) {
        m_interstitialReady = true;
        interstitialLoaded.fire();
    } else {
        interstitialLoadFailed.fire(noFill("interstitial"));
    }
}

void AdAgent::showInterstitial() {
    ++m_counters.interstitialShowRequests;
    if (!m_interstitialReady) {
        engine::log::info("ads: interstitial not ready, nothing shown");
        interstitialShowFailed.fire(notLoaded("interstitial"));
        return;
    }
    // Used up before the handlers run, so a handler that loads the next one sees a clean slate.
    m_interstitialReady = false;
    ++m_counters.interstitialsShown;
    engine::log::info("ads: interstitial shown (simulated)");
    interstitialOpened.fire();
    interstitialClosed.fire();
}

void AdAgent::loadRewardedVideo() {
    ++m_counters.rewardedVideoLoads;
    if (m_rewardedVideoReady || m_simulation.rewardedVideoFills) {
        m_rewardedVideoReady = true;
        rewardedVideoLoaded.fire();
    } else {
        rewardedVideoLoadFailed.fire(noFill("rewarded video"));
    }
}

void AdAgent::showRewardedVideo() {
    ++m_counters.rewardedVideoShowRequests;
    if (!m_rewardedVideoReady) {
        engine::log::info("ads: rewarded video not available, nothing shown");
        rewardedVideoShowFailed.fire(notLoaded("rewarded video"));
        return;
    }
    m_rewardedVideoReady = false;
    ++m_counters.rewardedVideosShown;
    ++m_counters.rewardsGranted;
    engine::log::info("ads: rewarded video shown (simulated)");
    // The reward comes before the close, as most networks deliver it, so a close handler can
    // already see what was paid.
    const Reward reward = m_simulation.reward;
    rewardedVideoOpened.fire();
    rewardedVideoRewarded.fire(reward);
    rewardedVideoClosed.fire();
}

void AdAgent::loadBanner(BannerSize size, BannerPosition position) {
    ++m_counters.bannerLoads;
    m_bannerSize = size;
    m_bannerPosition = position;
    if (m_simulation.bannerFills) {
        m_bannerLoaded = true;
        bannerLoaded.fire();
    } else {
        m_bannerLoaded = false;
        m_bannerVisible = false;
        bannerLoadFailed.fire(noFill("banner"));
    }
}

void AdAgent::displayBanner() {
    ++m_counters.bannerDisplayRequests;
    if (!m_bannerLoaded) {
        engine::log::info("ads: no banner loaded, nothing displayed");
        return;
    }
    m_bannerVisible = true;
    engine::log::info("ads: banner displayed (simulated)");
}

void AdAgent::destroyBanner() {
    m_bannerLoaded = false;
    m_bannerVisible = false;
}

void AdAgent::reset() {
    for (auto* e : {&initialisationCompleted, &interstitialLoaded, &interstitialOpened, &interstitialClosed,
                    &rewardedVideoLoaded, &rewardedVideoOpened, &rewardedVideoClosed, &bannerLoaded})
        e->clear();
    for (auto* e : {&interstitialLoadFailed, &interstitialShowFailed, &rewardedVideoLoadFailed,
                    &rewardedVideoShowFailed, &bannerLoadFailed})
        e->clear();
    rewardedVideoRewarded.clear();
    m_simulation = {};
    m_counters = {};
    m_initialised = false;
    m_pauseWhileShowing = false;
    m_interstitialReady = false;
    m_rewardedVideoReady = false;
    m_bannerLoaded = false;
    m_bannerVisible = false;
    m_bannerSize = BannerSize::Smart;
    m_bannerPosition = BannerPosition::Top;
}

} // namespace kits::ads
