// The stand-in ad network: without a provider every request is answered at once from the
// simulation settings, so a run without ads and a test that scripts a watched video are equally
// deterministic; with house ads the game's own screen fills every request and closes the ad.
#include "kits/ads/ad_agent.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace kits::ads {
namespace {

// Failed loads carry NoFill, refused shows carry NotLoaded. The argument completes the sentence,
// as in "no banner to show".
AdError noFill(std::string_view what) {
    return {AdErrorCode::NoFill, "no " + std::string(what) + " to show"};
}
AdError notLoaded(std::string_view what) {
    return {AdErrorCode::NotLoaded, std::string(what) + " not ready"};
}

// Enough of the key to tell two builds apart in a log, never enough to reuse it.
std::string keyHint(std::string_view key) {
    // A shorter key is left out altogether, since four characters would be more than half of it.
    if (key.size() < 8) return "";
    return " (application key ending " + std::string(key.substr(key.size() - 4)) + ")";
}

} // namespace

AdAgent& AdAgent::shared() {
    // Built on the first call and kept for the whole run, so its state carries over between users
    // until reset() is called.
    static AdAgent agent;
    return agent;
}

void AdAgent::validateIntegration() {
    engine::log::info("ads: integration check: stand-in agent, no ad network adapters");
}

// A refusal leaves m_initialised false, so a later call with a key still works; after a success
// further calls do nothing.
void AdAgent::initialise(std::string_view applicationKey) {
    if (m_initialised) return;
    if (applicationKey.empty()) {
        engine::log::warning("ads: initialise refused: no application key in this build");
        return;
    }
    // Set before the event fires, so a handler that calls initialise again returns at once.
    m_initialised = true;
    engine::log::info("ads: agent initialised" + keyHint(applicationKey));
    if (m_simulation.initialisationCompletes) initialisationCompleted.fire();
}

// With house ads the simulation flag is ignored: a registered presenter fills every request, and
// without one every new fill fails.
bool AdAgent::fills(bool simulated) const {
    return m_provider == AdProvider::House ? m_presenter != nullptr : simulated;
}

void AdAgent::loadInterstitial() {
    ++m_counters.interstitialLoads;
    // An interstitial already waiting is kept and announced again, even if the simulation would
    // now refuse one. The flag is set before the event, so a handler may show it straight away.
    if (m_interstitialReady || fills(m_simulation.interstitialFills)) {
        m_interstitialReady = true;
        interstitialLoaded.fire();
    } else {
        interstitialLoadFailed.fire(noFill("interstitial"));
    }
}

void AdAgent::showInterstitial() {
    ++m_counters.interstitialShowRequests;
    // m_showing covers both full-screen formats, so an interstitial cannot open over a rewarded
    // video. Both refusals send the same error; only the log tells them apart.
    if (!m_interstitialReady || m_showing) {
        engine::log::info(m_showing ? "ads: an ad is on screen, interstitial not shown"
                                    : "ads: interstitial not ready, nothing shown");
        interstitialShowFailed.fire(notLoaded("interstitial"));
        return;
    }
    // Used up before the handlers run, so a handler that loads the next one sees a clean slate.
    m_interstitialReady = false;
    ++m_counters.interstitialsShown;
    engine::log::info(m_provider == AdProvider::House ? "ads: house interstitial shown"
                                                      : "ads: interstitial shown (simulated)");
    // Fired before present(), because a simulated ad closes inside that call; the other way round,
    // closed would arrive before opened.
    interstitialOpened.fire();
    present(AdFormat::Interstitial, [this](bool) { interstitialClosed.fire(); });
}

void AdAgent::loadRewardedVideo() {
    ++m_counters.rewardedVideoLoads;
    if (m_rewardedVideoReady || fills(m_simulation.rewardedVideoFills)) {
        m_rewardedVideoReady = true;
        rewardedVideoLoaded.fire();
    } else {
        rewardedVideoLoadFailed.fire(noFill("rewarded video"));
    }
}

// `onWatched` runs only for a video watched to its end, after the rewarded event; a refused
// request drops it uncalled.
void AdAgent::showRewardedVideo(std::function<void()> onWatched) {
    ++m_counters.rewardedVideoShowRequests;
    if (!m_rewardedVideoReady || m_showing) {
        engine::log::info(m_showing ? "ads: an ad is on screen, rewarded video not shown"
                                    : "ads: rewarded video not available, nothing shown");
        rewardedVideoShowFailed.fire(notLoaded("rewarded video"));
        return;
    }
    m_rewardedVideoReady = false;
    ++m_counters.rewardedVideosShown;
    engine::log::info(m_provider == AdProvider::House ? "ads: house rewarded video shown"
                                                      : "ads: rewarded video shown (simulated)");
    rewardedVideoOpened.fire();
    // The callback is moved into the closure because a house video may end long after this method
    // has returned.
    present(AdFormat::RewardedVideo, [this, onWatched = std::move(onWatched)](bool watchedToEnd) {
        // The reward comes before the close, as most networks deliver it, so a close handler can
        // already see what was paid. A video closed early pays nothing.
        if (watchedToEnd) {
            ++m_counters.rewardsGranted;
            rewardedVideoRewarded.fire(m_simulation.reward);
            if (onWatched) onWatched();
        } else {
            engine::log::info("ads: rewarded video closed before its end, no reward");
        }
        rewardedVideoClosed.fire();
    });
}

// Calls `closed` once the ad is over: before returning for a simulated ad, or when the presenter
// reports back for a house ad.
void AdAgent::present(AdFormat format, std::function<void(bool watchedToEnd)> closed) {
    if (m_provider != AdProvider::House || !m_presenter) {
        closed(true); // the simulated network's ads are over as soon as they begin
        return;
    }
    // The flag, the pause and the stored callback are all in place before the presenter is called,
    // so one that reports back immediately still finds a complete state.
    m_showing = true;
    pauseGame();
    m_onClosed = std::move(closed);
    m_presenter->present(format, [this](bool watchedToEnd) {
        // Drops a report that arrives when no ad is up, such as a second one for the same close or
        // one after clearPresenter() has ended the ad.
        if (!m_showing) return;
        m_showing = false;
        // Taken out and emptied before it runs, so a close handler can open the next ad and store
        // its own callback. The game resumes first for the same reason: otherwise that next ad
        // would save the paused time scale of 0 as the one to restore.
        auto done = std::move(m_onClosed);
        m_onClosed = {};
        resumeGame();
        if (done) done(watchedToEnd);
    });
}

// Saves and restores happen only under m_pauseWhileShowing, so the flag has to hold the same value
// when an ad opens and when it closes.
void AdAgent::pauseGame() {
    if (!m_pauseWhileShowing) return;
    m_savedTimeScale = engine::time().timeScale;
    m_savedSoundPause = engine::AudioListener::getPause();
    engine::time().timeScale = 0;
    engine::AudioListener::setPause(true);
}

void AdAgent::resumeGame() {
    if (!m_pauseWhileShowing) return;
    // As it was: a ride paused before the ad stays paused after it.
    engine::time().timeScale = m_savedTimeScale;
    engine::AudioListener::setPause(m_savedSoundPause);
}

// The first presenter keeps the place; another is ignored until the holder has been cleared.
void AdAgent::setPresenter(AdPresenter* presenter) {
    if (!m_presenter) m_presenter = presenter;
}

void AdAgent::clearPresenter(AdPresenter* presenter) {
    // Only the current holder can clear itself, so a late call from a screen that never held the
    // place does no harm to the one that does.
    if (m_presenter != presenter) return;
    m_presenter = nullptr;
    // An ad cut off this way counts as closed early: its closed event fires and the game resumes,
    // but a rewarded video pays nothing.
    if (m_showing) {
        m_showing = false;
        auto done = std::move(m_onClosed);
        m_onClosed = {};
        resumeGame();
        if (done) done(false);
    }
    // Comes after the close handlers, so whatever they loaded is dropped as well. The banner flags
    // are cleared directly, as there is no presenter left to tell.
    m_interstitialReady = m_rewardedVideoReady = false;
    m_bannerLoaded = m_bannerVisible = false;
}

void AdAgent::loadBanner(BannerSize size, BannerPosition position) {
    ++m_counters.bannerLoads;
    m_bannerSize = size;
    m_bannerPosition = position;
    if (fills(m_simulation.bannerFills)) {
        m_bannerLoaded = true;
        bannerLoaded.fire();
    } else {
        // A failed load also takes down a banner from an earlier one, and does so before the
        // failure handlers run.
        m_bannerLoaded = false;
        hideBanner();
        bannerLoadFailed.fire(noFill("banner"));
    }
}

void AdAgent::displayBanner() {
    ++m_counters.bannerDisplayRequests;
    if (!m_bannerLoaded) {
        engine::log::info("ads: no banner loaded, nothing displayed");
        return;
    }
    // Without a house presenter this flag is the whole of the simulated banner.
    m_bannerVisible = true;
    if (m_provider == AdProvider::House && m_presenter) {
        m_presenter->setBannerVisible(true);
        engine::log::info("ads: house banner displayed");
    } else {
        engine::log::info("ads: banner displayed (simulated)");
    }
}

// The banner stays loaded, so displayBanner() can bring it back without a new load; after
// destroyBanner() it cannot.
void AdAgent::hideBanner() {
    m_bannerVisible = false;
    if (m_provider == AdProvider::House && m_presenter) m_presenter->setBannerVisible(false);
}

void AdAgent::destroyBanner() {
    m_bannerLoaded = false;
    hideBanner();
}

void AdAgent::reset() {
    // Each braced list needs a single pointer type, so the events are grouped by what they carry.
    // A new event has to join its group, or its handlers survive a reset.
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
    m_provider = AdProvider::None;
    // A presenter has to register again after a reset, and the provider has to be chosen again
    // too.
    m_presenter = nullptr;
    m_showing = false;
    // Discarded without being called, so a reset in the middle of an ad fires no closed event and
    // pays no reward.
    m_onClosed = {};
}

} // namespace kits::ads
