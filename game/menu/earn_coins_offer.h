// The ways to earn coins a player short of a price is offered, each a button that works from the
// not-enough-coins panel: the next traffic-school level, the daily reward once one is ready, and a
// rewarded video while today's allowance lasts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

#include <string>
#include <vector>

namespace game {

/// Sits on a not-enough-coins panel. While shown it keeps each way's button up to date: a way that
/// is not open now is not interactable and its caption says why (or when it opens). Taking a way
/// hides `panels` (the panel itself when none are authored).
class EarnCoinsOffer : public engine::Component {
public:
    engine::Ref<engine::Button> playLevel;
    engine::Ref<engine::Text> playLevelText;
    engine::Ref<engine::Button> dailyReward;
    engine::Ref<engine::Text> dailyRewardText;
    engine::Ref<engine::Button> watchAd;
    engine::Ref<engine::Text> watchAdText;
    /// Levels of the traffic school: once all are done the last one is offered again.
    int rulesLevels = 11;
    /// Closed as a way is taken.
    std::vector<engine::Ref<engine::SceneObject>> panels;

    /// The traffic-school level the player has reached, 0-based.
    int nextLevel() const;
    /// The rules bike the level is ridden on: the saved bike if it is an owned rules bike, else
    /// the free first one.
    static int rulesBike();

    /// Rides the next level: the rules mode, a rules bike, then the loading bar.
    void PlayLevel();
    void ClaimDailyReward();
    void WatchAd();
    /// Brings every caption and interactable flag up to date.
    void refresh();

    void onEnable() override;
    void update() override;
    static void describe(engine::TypeBuilder<EarnCoinsOffer>& t);

private:
    void closePanels();
};

} // namespace game
