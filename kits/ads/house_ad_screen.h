// House ads: the game's own full-screen ads (an interstitial for one of its bikes or modes, a
// sponsor panel played as a rewarded video) and the banner strip, drawn by authored panels and
// timed in real seconds, since the game stands still beneath them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"
#include "kits/ads/ad_agent.h"

#include <vector>

namespace kits::ads {

class HouseAdScreen : public engine::Component, public AdPresenter {
public:
    engine::Ref<engine::SceneObject> interstitial; ///< the full-screen panel
    /// Its pages, one per showing and in turn: each advertises a bike or a mode of the game.
    std::vector<engine::Ref<engine::SceneObject>> pages;
    engine::Ref<engine::SceneObject> interstitialClose; ///< appears once the ad may be closed
    float closableAfter = 3;                            ///< real seconds
    engine::Ref<engine::SceneObject> rewardedVideo;     ///< the sponsor panel
    engine::Ref<engine::Text> countdown;                ///< whole seconds left of the video
    float videoSeconds = 5;                             ///< real seconds to the reward
    engine::Ref<engine::SceneObject> banner;            ///< the strip at the top of the screen

    /// Bound to the close buttons: closes the ad on screen; a video closed early pays nothing.
    void Close();

    void present(AdFormat format, std::function<void(bool watchedToEnd)> closed) override;
    void setBannerVisible(bool visible) override;

    void onCreate() override;
    void update() override;
    void onDestroy() override;

    static void describe(engine::TypeBuilder<HouseAdScreen>& t);

private:
    void finish(bool watchedToEnd);
    void showCountdown();

    bool m_showing = false;
    AdFormat m_format = AdFormat::Interstitial;
    float m_elapsed = 0;
    std::size_t m_nextPage = 0;
    std::function<void(bool)> m_closed;
};

/// Registers the house-ad screen with the component registry.
void registerAdTypes();

} // namespace kits::ads
