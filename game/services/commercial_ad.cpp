// One sequence runs the breaks in a loop (play, break, pay, again), so there is one thing to stop.
#include "game/services/commercial_ad.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/core/saved_state.h"
#include "game/ride/ride_outcome.h" // the authored gameManager field checks its target's type

namespace game {

void CommercialAd::onStart() {
    StartGameplayAds();
}

void CommercialAd::StartGameplayAds() {
    // The id alone is not enough: it stays set after a sequence has ended, and isRunning() lets
    // such a stale id be replaced.
    if (m_breaks && world().isRunning(m_breaks)) return;
    m_breaks = startSequence(breaks());
}

void CommercialAd::StopGameplayAds() {
    // A stopped sequence never reaches its own closing lines, so the panel and the flag are reset
    // below. The flag limits this to a panel that a break opened.
    if (m_breaks) stopSequence(m_breaks);
    m_breaks = 0;
    if (m_onBreak && commercialBreakPanel) commercialBreakPanel->setActive(false);
    m_onBreak = false;
}

engine::Sequence CommercialAd::breaks() {
    for (;;) {
        // adsDelay is read anew each round, so a change counts from the next wait. With 120,
        // payments fall due about 124 and 248 seconds in.
        co_await engine::WaitSeconds{static_cast<float>(adsDelay)};
        m_onBreak = true;
        if (commercialBreakPanel) commercialBreakPanel->setActive(true);
        co_await engine::WaitSeconds{kBreakSeconds};
        if (commercialBreakPanel) commercialBreakPanel->setActive(false);
        m_onBreak = false;
        // Paid last, so stopping during the break forfeits the coins.
        wallet::credit(kBreakCoins);
    }
}

void CommercialAd::describe(engine::TypeBuilder<CommercialAd>& t) {
    t.field("commercialBreakPanel", &CommercialAd::commercialBreakPanel)
        .field("gameManager", &CommercialAd::gameManager)
        .field("adsDelay", &CommercialAd::adsDelay)
        .op("StartGameplayAds", &CommercialAd::StartGameplayAds)
        .op("StopGameplayAds", &CommercialAd::StopGameplayAds);
}

} // namespace game
