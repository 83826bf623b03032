// The rules of a daily-reward calendar, kept apart from its buttons: which reward is next, when it
// opens, and claiming it. Everything is read from and written to the preference store at the
// moment it is asked, so a screen that is hidden most of the time still answers correctly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kits {

/// Wall-clock time as Unix seconds.
using WallClock = std::function<std::int64_t()>;

/// The system's wall clock in Unix seconds.
std::int64_t systemUnixSeconds();

/// "hh:mm:ss" of a count of seconds: hours take two digits or more ("167:59:59"), negatives read "00:00:00".
std::string formatCountdown(std::int64_t seconds);

/// Rewards are claimed in order, one per cool-down. Saved state, in PreferenceStore::current():
///  * one int flag per reward (claimKeys[i]); exactly 1 means claimed. Any other value counts as
///    not claimed, and claiming that reward writes 1 over it.
///  * lastClaimKey: the Unix time of the latest claim, as decimal text ("1714550400").
///  * coolDownFromKey: the time the running cool-down counts from, as decimal text: written with each
///    claim, and re-dated while the clock reads earlier than the claim.
///
/// Reward i is claimable when every reward before it is claimed, it is not, and either it is the
/// first or `coolDownSeconds` have passed since the latest claim. A stored claim time later than the
/// clock (the device time was set back, or the claim was made under a clock far ahead) counts from the
/// moment the clock was first seen behind it: the wait never reads more than one cool-down and always
/// ends. Once the clock reaches the claim time again that time counts once more, so a clock set back
/// and put right never opens a reward early. A stored time that is not a non-negative decimal number
/// counts as no claim time at all (one warning per damaged text): the next reward is claimable, and
/// claiming it writes a sound time again.
class DailyRewardSchedule {
public:
    static constexpr std::int64_t kDefaultCoolDownSeconds = 24 * 60 * 60;
    static constexpr const char* kDefaultLastClaimKey = "DailyRewardLastClaim";
    static constexpr const char* kDefaultCoolDownFromKey = "DailyRewardCoolDownFrom";
    /// "RewardButtoncalaim", "RewardButton1calaim", ..., "RewardButton6calaim": seven rewards.
    static std::vector<std::string> defaultClaimKeys();

    std::vector<std::string> claimKeys = defaultClaimKeys();
    std::string lastClaimKey = kDefaultLastClaimKey;
    std::string coolDownFromKey = kDefaultCoolDownFromKey;
    std::int64_t coolDownSeconds = kDefaultCoolDownSeconds;
    /// Empty: the process-wide clock (setDefaultClock), else the system clock.
    WallClock clock;

    int rewardCount() const { return static_cast<int>(claimKeys.size()); }
    bool isClaimed(int reward) const;
    /// The first reward not yet claimed; rewardCount() once all are.
    int nextReward() const;
    /// Seconds until `reward` can be claimed: 0 when it can be now. For a reward further on, the
    /// earliest it could open if each reward before it were claimed the moment it opened. Empty
    /// for a claimed reward or a number out of range.
    std::optional<std::int64_t> secondsUntilClaimable(int reward) const;
    bool isClaimable(int reward) const;
    /// Marks the reward claimed and stores the claim time; false (nothing written) when it is not
    /// claimable now. A calendar due to start again (see restartIfDue) does so first.
    bool claim(int reward);
    /// Once every reward is claimed and the cool-down after the last claim is over, the calendar
    /// starts again at the first reward: every claim flag goes back to 0 in one save (the claim time
    /// stays). True when it did.
    bool restartIfDue();

    /// The clock's reading, never below 0.
    std::int64_t now() const;
    /// The stored time of the latest claim; empty when absent or damaged.
    std::optional<std::int64_t> lastClaimTime() const;

    /// The clock every schedule without its own uses (game tests set it); empty: the system clock.
    static void setDefaultClock(WallClock clock);

private:
    /// The time the running cool-down counts from: the latest claim, or while the clock reads earlier
    /// than it the first moment it was seen so. Empty when no claim time is stored.
    std::optional<std::int64_t> coolDownStart() const;

    mutable std::optional<std::string> m_reportedDamage;
};

} // namespace kits
