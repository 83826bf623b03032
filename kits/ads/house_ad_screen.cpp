// The house-ad screen hands itself to the shared agent as its presenter on creation; it lives on
// an object that outlives scene loads, so every scene's requests reach it.
#include "kits/ads/house_ad_screen.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/ui/ui_system.h"

#include <cmath>
#include <string>

namespace kits::ads {
namespace {
// Frame times are floats: thirty frames of 0.1 s may sum to a hair under 3 s, and must still count.
constexpr float kSlack = 1e-4f;

void setActive(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
} // namespace

void HouseAdScreen::onCreate() {
    setActive(interstitial, false);
    setActive(rewardedVideo, false);
    setActive(banner, false);
    AdAgent::shared().setPresenter(this);
}

void HouseAdScreen::onDestroy() {
    AdAgent::shared().clearPresenter(this);
}

void HouseAdScreen::present(AdFormat format, std::function<void(bool)> closed) {
    m_showing = true;
    m_format = format;
    m_elapsed = 0;
    m_closed = std::move(closed);
    if (format == AdFormat::Interstitial) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            setActive(pages[i], i == m_nextPage % pages.size());
        if (!pages.empty()) m_nextPage = (m_nextPage + 1) % pages.size();
        setActive(interstitialClose, false);
        setActive(interstitial, true);
    } else {
        showCountdown();
        setActive(rewardedVideo, true);
    }
}

void HouseAdScreen::setBannerVisible(bool visible) {
    setActive(banner, visible);
}

void HouseAdScreen::Close() {
    if (!m_showing) return;
    // The interstitial's close button only appears once it may be used; a key press could still
    // arrive earlier, and is held to the same rule.
    if (m_format == AdFormat::Interstitial && m_elapsed < closableAfter - kSlack) return;
    finish(false);
}

void HouseAdScreen::update() {
    if (!m_showing) return;
    m_elapsed += engine::time().unscaledDeltaTime;
    if (m_format == AdFormat::Interstitial) {
        if (m_elapsed >= closableAfter - kSlack) setActive(interstitialClose, true);
        return;
    }
    if (m_elapsed >= videoSeconds - kSlack) {
        finish(true);
        return;
    }
    showCountdown();
}

void HouseAdScreen::showCountdown() {
    const float left = std::max(0.0f, videoSeconds - m_elapsed);
    if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left - kSlack)));
}

void HouseAdScreen::finish(bool watchedToEnd) {
    m_showing = false;
    setActive(interstitial, false);
    setActive(rewardedVideo, false);
    auto closed = std::move(m_closed);
    m_closed = {};
    if (closed) closed(watchedToEnd);
}

void HouseAdScreen::describe(engine::TypeBuilder<HouseAdScreen>& t) {
    t.field("interstitial", &HouseAdScreen::interstitial)
        .field("pages", &HouseAdScreen::pages)
        .field("interstitialClose", &HouseAdScreen::interstitialClose)
        .field("closableAfter", &HouseAdScreen::closableAfter)
        .field("rewardedVideo", &HouseAdScreen::rewardedVideo)
        .field("countdown", &HouseAdScreen::countdown)
        .field("videoSeconds", &HouseAdScreen::videoSeconds)
        .field("banner", &HouseAdScreen::banner)
        .op("Close", &HouseAdScreen::Close);
}

void registerAdTypes() {
    engine::registerUiTypes();
    engine::registerComponent<HouseAdScreen>("HouseAdScreen");
}

} // namespace kits::ads
