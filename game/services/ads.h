// The game's pieces around the ad-mediation agent: its start-up with the build's application key,
// and the persistent wrapper whose operations the scenes' buttons bind (interstitial, rewarded
// video, banner, and the reward a finished video pays).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/ads/ad_agent.h"

namespace game {

enum class AddRewardType { Coin = 0, rewadedCoin = 1, empty = 2 };

/// Starts the ad agent once, with the build's application key, and preloads every format.
class AdsInitialization : public engine::Component {
public:
    void SdkInitializationCompletedEvent();

    void onEnable() override;
    void onStart() override;
    void onDestroy() override;

    static void describe(engine::TypeBuilder<AdsInitialization>& t);

private:
    kits::ads::Event<>::Id m_subscription = 0;
};

/// The ad wrapper that outlives every scene load; buttons bind its operations.
class AddImplimantation : public engine::Component {
public:
    static inline engine::Ref<AddImplimantation> _instance;
    AddRewardType rewardtype = AddRewardType::Coin;
    /// Rewarded videos the menu's free-coins button pays for in one day (UTC), counted in the save.
    int videosPerDay = 3;

    void AddIntersial();
    /// A video watched to its end pays RewardMethod(); one closed early pays nothing.
    void AddRewaded();
    void ShowBanner();
    void HideBanner();
    void RewardMethod();
    /// Free-coins videos still to watch today.
    int VideosLeftToday() const;

    void onCreate() override;

    static void describe(engine::TypeBuilder<AddImplimantation>& t);
};

} // namespace game
