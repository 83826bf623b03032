// The calendar screen over DailyRewardSchedule. It pays through bindings so the game decides
// where coins go; this file knows no game class.
#include "kits/dailyreward/daily_reward_buttons.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/store/preference_store.h"
#include "engine/ui/ui_system.h"

#include <string>

namespace kits {
namespace {

// Puts the calendar's rules on screen and turns a press into a payment. The component's fields are
// copied into one DailyRewardSchedule before it is asked anything, and the schedule keeps its
// state in the preference store, so refresh can rebuild labels and buttons from scratch each
// frame. A claim goes through the schedule first and reaches the onClaim bindings only if it was
// accepted. The static slot here remembers the calendar created last, for live().
engine::Ref<DailyRewardButtons>& liveSlot() {
    static engine::Ref<DailyRewardButtons> slot;
    return slot;
}

} // namespace

void DailyRewardButton::describe(engine::TypeBuilder<DailyRewardButton>& t) {
    t.field("button", &DailyRewardButton::button)
        .field("timeText", &DailyRewardButton::timeText)
        .field("amount", &DailyRewardButton::amount);
}

// Const because the queries call it, yet it writes the mutable m_schedule. The keys are compared
// before copying, so the calls made each frame copy strings only after a change. The schedule's
// coolDownFromKey has no field here and keeps its default.
const DailyRewardSchedule& DailyRewardButtons::schedule() const {
    // The fields may be changed at any time (scene load, tests); the schedule follows them.
    if (m_schedule.claimKeys != claimKeys) m_schedule.claimKeys = claimKeys;
    if (m_schedule.lastClaimKey != lastClaimKey) m_schedule.lastClaimKey = lastClaimKey;
    m_schedule.coolDownSeconds = coolDownSeconds;
    m_schedule.clock = clock;
    return m_schedule;
}

std::string DailyRewardButtons::remainingTimeText(int index) const {
    const DailyRewardSchedule& s = schedule();
    if (index < 0 || index >= s.rewardCount()) return "";
    if (s.isClaimed(index)) return claimedText;
    // With the default day-long cool-down and reward 0 claimed an hour ago, reward 1 waits 82800
    // seconds and reads "23:00:00", reward 2 a day more, "47:00:00".
    auto wait = s.secondsUntilClaimable(index);
    return formatCountdown(wait.value_or(0));
}

void DailyRewardButtons::claim(int index) {
    schedule(); // brings m_schedule up to date with the fields
    // The claim and the payment its handlers make are one save: never claimed without the coins.
    auto saving = engine::PreferenceStore::current().group();
    if (index < 0 || index >= m_schedule.rewardCount()) {
        engine::log::warning("daily reward: there is no reward " + std::to_string(index));
        return;
    }
    if (!m_schedule.claim(index)) {
        engine::log::info("daily reward: reward " + std::to_string(index) +
                          (m_schedule.isClaimed(index) ? " is already claimed" : " is not open yet"));
        // The schedule restarts a finished calendar before judging the claim, so the flags may
        // have changed even though this claim was refused.
        refresh();
        return;
    }
    // claimKeys may outnumber the buttons: a reward without one is still claimed, and its handlers
    // get 0.
    const int amount = static_cast<std::size_t>(index) < buttons.size()
                           ? buttons[static_cast<std::size_t>(index)].amount
                           : 0;
    refresh();
    engine::invokeAll(onClaim, engine::Arg(amount));
}

void DailyRewardButtons::claimNext() {
    const DailyRewardSchedule& s = schedule();
    if (s.nextReward() >= s.rewardCount()) {
        engine::log::info("daily reward: every reward is claimed");
        return;
    }
    claim(s.nextReward());
}

void DailyRewardButtons::refresh() {
    DailyRewardSchedule& s = m_schedule;
    schedule(); // brings m_schedule up to date with the fields
    // Has to precede the loop: once the cool-down after the last claim is over it clears the
    // flags, and the labels then show reward 0 open instead of every reward claimed.
    s.restartIfDue();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int index = static_cast<int>(i);
        if (engine::Text* label = buttons[i].timeText.get()) label->text = remainingTimeText(index);
        if (engine::Button* button = buttons[i].button.get()) button->interactable = s.isClaimable(index);
    }
}

DailyRewardButtons* DailyRewardButtons::live() {
    return liveSlot().get();
}

void DailyRewardButtons::onCreate() {
    liveSlot() = this;
    // A mismatch only warns, because refresh leaves a surplus button with an empty label and not
    // interactable.
    if (!buttons.empty() && buttons.size() != claimKeys.size()) {
        engine::log::warning("daily reward: " + std::to_string(buttons.size()) + " buttons for " +
                             std::to_string(claimKeys.size()) + " rewards on " + object().path());
    }
}

void DailyRewardButtons::onEnable() {
    refresh();
}

void DailyRewardButtons::update() {
    refresh();
}

void DailyRewardButtons::describe(engine::TypeBuilder<DailyRewardButtons>& t) {
    t.field("buttons", &DailyRewardButtons::buttons)
        .field("onClaim", &DailyRewardButtons::onClaim)
        .field("coolDownSeconds", &DailyRewardButtons::coolDownSeconds)
        .field("lastClaimKey", &DailyRewardButtons::lastClaimKey)
        .field("claimKeys", &DailyRewardButtons::claimKeys)
        .field("claimedText", &DailyRewardButtons::claimedText)
        .op("Claim", &DailyRewardButtons::claim)
        .op("ClaimNext", &DailyRewardButtons::claimNext)
        .op("Refresh", &DailyRewardButtons::refresh);
}

void registerDailyRewardTypes() {
    engine::registerCoreTypes();
    engine::registerUiTypes();
    engine::registerRecord<DailyRewardButton>("DailyRewardButton");
    engine::registerComponent<DailyRewardButtons>("DailyRewardButtons");
}

} // namespace kits
