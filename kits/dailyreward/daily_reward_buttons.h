// The daily-reward calendar's buttons: one per reward, each with its remaining-time label, made
// interactable when its reward can be claimed; a claim pays the reward's amount through bindings.
// The claim rules themselves live in DailyRewardSchedule.
#pragma once

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "kits/dailyreward/daily_reward_schedule.h"

#include <string>
#include <vector>

namespace kits {

/// One reward of the calendar as authored: its button, its remaining-time label and what it pays.
struct DailyRewardButton {
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> timeText;
    int amount = 0;

    static void describe(engine::TypeBuilder<DailyRewardButton>& t);
};

/// Reward buttons claimed in order, one per cool-down. Rewards are numbered from 0 in the order of
/// `claimKeys` (seven by default); `buttons[i]` is the screen side of reward i. While active it
/// refreshes every label and interactable flag each frame; the queries below read the store on
/// the spot and work while the calendar is hidden too.
class DailyRewardButtons : public engine::Component {
public:
    std::vector<DailyRewardButton> buttons;
    /// Run after each claim with the reward's amount as the argument (when a binding authors none).
    std::vector<engine::Binding> onClaim;
    int coolDownSeconds = static_cast<int>(DailyRewardSchedule::kDefaultCoolDownSeconds);
    std::string lastClaimKey = DailyRewardSchedule::kDefaultLastClaimKey;
    std::vector<std::string> claimKeys = DailyRewardSchedule::defaultClaimKeys();
    /// What a claimed reward's label shows.
    std::string claimedText = "Claimed";
    /// Empty: the schedule's process-wide clock, else the system clock.
    WallClock clock;

    /// Claims reward `index` if it is claimable now (else logs why not and does nothing), then pays.
    void claim(int index);
    /// Claims whichever reward is next, if it is claimable now.
    void claimNext();
    /// Brings every label and interactable flag up to date.
    void refresh();

    bool isClaimed(int index) const { return schedule().isClaimed(index); }
    bool isClaimable(int index) const { return schedule().isClaimable(index); }
    /// "hh:mm:ss" until reward `index` can be claimed, "00:00:00" when it can be now,
    /// `claimedText` once claimed, empty for a number out of range.
    std::string remainingTimeText(int index) const;
    /// The rules as configured by the fields above.
    const DailyRewardSchedule& schedule() const;

    /// The calendar created most recently that still exists (active or not); null when none.
    static DailyRewardButtons* live();

    void onCreate() override;
    void onEnable() override;
    void update() override;

    static void describe(engine::TypeBuilder<DailyRewardButtons>& t);

private:
    mutable DailyRewardSchedule m_schedule;
};

/// Registers DailyRewardButton and DailyRewardButtons (and the UI types they point at).
void registerDailyRewardTypes();

} // namespace kits
