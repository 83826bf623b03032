// The not-enough-coins panel's ways to earn.
#include "game/menu/earn_coins_offer.h"

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "game/core/game_constants.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/menu/level_selection.h"
#include "game/menu/main_manue.h"
#include "game/services/ads.h"
#include "kits/ads/ad_agent.h"
#include "kits/dailyreward/daily_reward_buttons.h"

#include <algorithm>

namespace game {

namespace {

// rulesBike accepts bikes 0 to 4; from 5 up it falls back to bike 0.
constexpr int kRulesBikes = 5;

void setButton(const engine::Ref<engine::Button>& button, const engine::Ref<engine::Text>& caption, bool open,
               const std::string& text) {
    if (button) button->interactable = open;
    // refresh runs on every update, so the caption is assigned only when it differs.
    if (caption && caption->text != text) caption->text = text;
}

} // namespace

// Zero-based, while the caption adds one: with rulesLevels at 20, a saved 20 is clamped to 19 and
// shown as 20. The inner max keeps the upper bound from dropping below 0, which std::clamp does
// not allow.
int EarnCoinsOffer::nextLevel() const {
    return std::clamp(prefs().getInt(keys::kRulesLevel), 0, std::max(rulesLevels - 1, 0));
}

// Bike 0 counts as owned without a flag; others need a nonzero "Car" + number. A saved 3 that is
// not owned gives 0, and so does a saved 7, owned or not.
int EarnCoinsOffer::rulesBike() {
    const int bike = prefs().getInt(keys::kSelectedBike);
    const bool owned = bike == 0 || prefs().getInt(key("Car", bike)) != 0;
    return bike >= 0 && bike < kRulesBikes && owned ? bike : 0;
}

void EarnCoinsOffer::PlayLevel() {
    MainManue* menu = MainManue::instance.get();
    // Without a menu nothing is closed or saved.
    if (!menu) return;
    closePanels();
    menu->chooseMode(Mode::Rules);
    // This runs after chooseMode, so the bike standing when the level opens is one rulesBike
    // accepted. It replaces the player's saved choice when that bike does not qualify.
    prefs().setInt(keys::kSelectedBike, rulesBike());
    GameConstants::currentBike = prefs().getInt(keys::kSelectedBike);
    // The rules panel opens it, so the level is remembered and logged as a tap on it would.
    engine::SceneObject* panel = menu->Rules_LSelection.get();
    // If the panel is unset or carries no LevelSelection, the menu's loading bar is started
    // directly.
    if (auto* levels = panel ? panel->getComponent<LevelSelection>() : nullptr)
        levels->OpenLevel(nextLevel());
    else
        menu->LoadingBar();
}

void EarnCoinsOffer::ClaimDailyReward() {
    // Closing comes first, so it cannot hide a panel that OpenDailyReward shows.
    closePanels();
    if (MainManue* menu = MainManue::instance.get()) menu->OpenDailyReward();
}

void EarnCoinsOffer::WatchAd() {
    closePanels();
    if (AddImplimantation* ads = AddImplimantation::_instance.get()) ads->AddRewaded();
}

void EarnCoinsOffer::refresh() {
    setButton(playLevel, playLevelText, MainManue::instance.get() != nullptr,
              "PLAY LEVEL " + engine::format::number(nextLevel() + 1, "00"));

    const kits::DailyRewardButtons* calendar = kits::DailyRewardButtons::live();
    // The -1 is only a filler: without a calendar, the checks below stop before using it.
    const int reward = calendar ? calendar->schedule().nextReward() : -1;
    const bool ready = calendar && calendar->isClaimable(reward);
    std::string daily = "DAILY REWARD READY";
    if (!calendar)
        daily = "NO DAILY REWARD";
    else if (!ready)
        daily = "DAILY REWARD IN " + calendar->remainingTimeText(reward);
    setButton(dailyReward, dailyRewardText, ready, daily);

    const AddImplimantation* ads = AddImplimantation::_instance.get();
    // A missing ads component counts as no videos left, which disables the button.
    const int left = ads ? ads->VideosLeftToday() : 0;
    // Both conditions must hold, and the agent is asked only while today's allowance lasts. The
    // caption tests the allowance first, so a spent allowance is reported even if a video is
    // loaded.
    const bool video = left > 0 && kits::ads::AdAgent::shared().isRewardedVideoAvailable();
    std::string watch = "WATCH AD: +2000 COINS";
    if (left <= 0)
        watch = "NO MORE ADS TODAY";
    else if (!video)
        watch = "NO AD TO WATCH RIGHT NOW";
    setButton(watchAd, watchAdText, video, watch);
}

void EarnCoinsOffer::closePanels() {
    // With no panels listed the component hides its own object; otherwise only the listed ones are
    // hidden.
    if (panels.empty()) object().setActive(false);
    for (const auto& panel : panels)
        show(panel, false);
}

void EarnCoinsOffer::onEnable() {
    refresh();
}

// Polled while open, because the countdown and the ad's availability can change without a tap.
void EarnCoinsOffer::update() {
    refresh();
}

void EarnCoinsOffer::describe(engine::TypeBuilder<EarnCoinsOffer>& t) {
    t.field("playLevel", &EarnCoinsOffer::playLevel)
        .field("playLevelText", &EarnCoinsOffer::playLevelText)
        .field("dailyReward", &EarnCoinsOffer::dailyReward)
        .field("dailyRewardText", &EarnCoinsOffer::dailyRewardText)
        .field("watchAd", &EarnCoinsOffer::watchAd)
        .field("watchAdText", &EarnCoinsOffer::watchAdText)
        .field("rulesLevels", &EarnCoinsOffer::rulesLevels)
        .field("panels", &EarnCoinsOffer::panels);
    t.op("PlayLevel", &EarnCoinsOffer::PlayLevel)
        .op("ClaimDailyReward", &EarnCoinsOffer::ClaimDailyReward)
        .op("WatchAd", &EarnCoinsOffer::WatchAd);
}

} // namespace game
