// The application key comes from the build (MOTOCITY_ADS_APP_KEY, a CMake cache variable), so no
// build's key is written in the game's code.
#include "game/services/ads.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "game/core/saved_state.h"
#include "kits/dailyreward/daily_reward_schedule.h"

#include <algorithm>
#include <cstdint>
#include <string>

#ifndef MOTOCITY_ADS_APP_KEY
#error "MOTOCITY_ADS_APP_KEY must be set by the build"
#endif

namespace game {

namespace {
kits::ads::AdAgent& ads() {
    return kits::ads::AdAgent::shared();
}

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr const char* kVideoDayKey = "FreeCoinsDay";
constexpr const char* kVideosKey = "FreeCoinsVideos";

// Days since 1970 on the daily reward's clock, so the game has one wall clock (tests set it).
int today() {
    return static_cast<int>(kits::DailyRewardSchedule{}.now() / kSecondsPerDay);
}
} // namespace

void AdsInitialization::onEnable() {
    // A component enabled again still holds its subscription; a second one would run the preloads
    // twice for one completion.
    if (m_subscription) return;
    // A handle, not the component: the agent outlives the splash that subscribed.
    engine::Ref<AdsInitialization> self(this);
    m_subscription = ads().initialisationCompleted.subscribe([self] {
        if (self) self->SdkInitializationCompletedEvent();
    });
}

// The subscription ends here and not on disabling, so a completion that arrives while the
// component is disabled still starts the preloads.
void AdsInitialization::onDestroy() {
    ads().initialisationCompleted.unsubscribe(m_subscription);
    m_subscription = 0;
}

// Relies on onEnable() having subscribed first: a completion raised during initialise() would
// otherwise find no listener and nothing would be preloaded.
void AdsInitialization::onStart() {
    ads().validateIntegration();
    ads().setPauseGameWhileAdShows(true);
    ads().initialise(MOTOCITY_ADS_APP_KEY);
}

// The loads wait for the completion event instead of following initialise() directly. It is also a
// bindable operation, and each call requests all three formats again.
void AdsInitialization::SdkInitializationCompletedEvent() {
    engine::log::info("ads: I got SdkInitializationCompletedEvent");
    ads().loadInterstitial();
    ads().loadRewardedVideo();
    ads().loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
}

void AdsInitialization::describe(engine::TypeBuilder<AdsInitialization>& t) {
    t.op("SdkInitializationCompletedEvent", &AdsInitialization::SdkInitializationCompletedEvent);
}

void AddImplimantation::onCreate() {
    // A component that fails the claim returns before its object is marked, so only the claimed
    // instance is kept across scene loads here.
    if (!engine::claimSingleton(_instance, *this)) return;
    object().markSurvivesLoads();
}

void AddImplimantation::AddIntersial() {
    // With no interstitial ready the press does nothing: no wait, and no new load is requested
    // here.
    if (!ads().isInterstitialReady()) return;
    engine::log::info("ad ready");
    ads().showInterstitial();
}

int AddImplimantation::VideosLeftToday() const {
    // A count saved on another day is yesterday's; a damaged one counts as the day used up.
    if (prefs().getInt(kVideoDayKey) != today()) return videosPerDay;
    const int watched = prefs().getInt(kVideosKey);
    return watched >= 0 ? std::max(videosPerDay - watched, 0) : 0;
}

void AddImplimantation::AddRewaded() {
    if (VideosLeftToday() <= 0) {
        engine::log::info("Free coins: today's " + std::to_string(videosPerDay) + " videos are watched");
        return;
    }
    if (!ads().isRewardedVideoAvailable()) return;
    engine::Ref<AddImplimantation> self(this);
    ads().showRewardedVideo([self] {
        if (!self) return;
        // The coins and the day's count are one save.
        auto saving = prefs().group();
        const int day = today();
        const int watched = prefs().getInt(kVideoDayKey) == day ? prefs().getInt(kVideosKey) : 0;
        prefs().setInt(kVideoDayKey, day);
        prefs().setInt(kVideosKey, watched + 1);
        self->RewardMethod();
    });
}

void AddImplimantation::ShowBanner() {
    ads().displayBanner();
}

void AddImplimantation::HideBanner() {
    ads().hideBanner();
}

// The type is read when the reward falls due, not when the video starts, so a change made in
// between decides the payment.
void AddImplimantation::RewardMethod() {
    switch (rewardtype) {
    case AddRewardType::rewadedCoin:
        // Through the wallet: a balance near the top stops there instead of wrapping negative.
        wallet::credit(2000);
        engine::log::info("rewadedCoin 2000 video close");
        break;
    case AddRewardType::empty:
        engine::log::info("NoReward");
        break;
    case AddRewardType::Coin:
        break;
    }
}

void AddImplimantation::describe(engine::TypeBuilder<AddImplimantation>& t) {
    t.field("rewardtype", &AddImplimantation::rewardtype)
        .field("videosPerDay", &AddImplimantation::videosPerDay)
        .op("AddIntersial", &AddImplimantation::AddIntersial)
        .op("AddRewaded", &AddImplimantation::AddRewaded)
        .op("ShowBanner", &AddImplimantation::ShowBanner)
        .op("HideBanner", &AddImplimantation::HideBanner)
        .op("RewardMethod", &AddImplimantation::RewardMethod);
}

} // namespace game
