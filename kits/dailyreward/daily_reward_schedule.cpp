// Claim rules of the daily-reward calendar. Times are whole Unix seconds kept as text, since the
// store's integers are 32-bit and a claim time should not run out in 2038.
#include "kits/dailyreward/daily_reward_schedule.h"

#include "engine/core/log.h"
#include "engine/store/preference_store.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace kits {
namespace {

// Whole non-negative Unix seconds in plain decimal; anything else is no time.
std::optional<std::int64_t> unixSeconds(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && ptr == end && value >= 0) return value;
    return std::nullopt;
}

WallClock& defaultClock() {
    static WallClock clock;
    return clock;
}

} // namespace

std::int64_t systemUnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string formatCountdown(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::vector<std::string> DailyRewardSchedule::defaultClaimKeys() {
    std::vector<std::string> keys{"RewardButtoncalaim"};
    for (int i = 1; i < 7; ++i)
        keys.push_back("RewardButton" + std::to_string(i) + "calaim");
    return keys;
}

void DailyRewardSchedule::setDefaultClock(WallClock clock) {
    defaultClock() = std::move(clock);
}

std::int64_t DailyRewardSchedule::now() const {
    const WallClock& c = clock ? clock : defaultClock();
    return std::max<std::int64_t>(c ? c() : systemUnixSeconds(), 0);
}

bool DailyRewardSchedule::isClaimed(int reward) const {
    if (reward < 0 || reward >= rewardCount()) return false;
    return engine::PreferenceStore::current().getInt(claimKeys[static_cast<std::size_t>(reward)], 0) == 1;
}

int DailyRewardSchedule::nextReward() const {
    int i = 0;
    while (i < rewardCount() && isClaimed(i))
        ++i;
    return i;
}

std::optional<std::int64_t> DailyRewardSchedule::lastClaimTime() const {
    const engine::PreferenceStore& store = engine::PreferenceStore::current();
    if (!store.hasKey(lastClaimKey)) return std::nullopt;
    const std::string text = store.getString(lastClaimKey, "");
    if (auto value = unixSeconds(text)) return value;
    // Read every frame by the menu: say it once per damaged text, not sixty times a second.
    if (m_reportedDamage != text) {
        engine::log::warning("daily reward: stored claim time \"" + text + "\" under " + lastClaimKey +
                             " is not a time; the next reward is open");
        m_reportedDamage = text;
    }
    return std::nullopt;
}

// While the clock reads earlier than the claim (set back, or the claim was made under a clock far
// ahead) the cool-down counts from the first moment the clock was seen behind it, saved under its own
// key: so the wait never shows more than one cool-down and always ends. Once the clock reaches the
// claim again, the claim's own time counts, so setting the clock back and then forward again never opens
// a reward sooner than it would have opened.
std::optional<std::int64_t> DailyRewardSchedule::coolDownStart() const {
    const std::optional<std::int64_t> last = lastClaimTime();
    const std::int64_t current = now();
    if (!last || *last <= current) return last;
    engine::PreferenceStore& store = engine::PreferenceStore::current();
    const std::optional<std::int64_t> seen = unixSeconds(store.getString(coolDownFromKey, ""));
    if (seen && *seen <= current) return seen;
    store.setString(coolDownFromKey, std::to_string(current));
    return current;
}

std::optional<std::int64_t> DailyRewardSchedule::secondsUntilClaimable(int reward) const {
    const int next = nextReward();
    if (reward < next || reward >= rewardCount() || isClaimed(reward)) return std::nullopt;
    const std::int64_t coolDown = std::max<std::int64_t>(coolDownSeconds, 0);
    std::int64_t wait = 0;
    if (next > 0) {
        // Both are >= 0 and the start is never ahead of now, so the difference cannot overflow.
        if (auto start = coolDownStart()) wait = std::max<std::int64_t>(coolDown - (now() - *start), 0);
    }
    return wait + static_cast<std::int64_t>(reward - next) * coolDown;
}

bool DailyRewardSchedule::isClaimable(int reward) const {
    auto wait = secondsUntilClaimable(reward);
    return wait && *wait == 0 && reward == nextReward();
}

bool DailyRewardSchedule::restartIfDue() {
    if (rewardCount() == 0 || nextReward() < rewardCount()) return false;
    const auto start = coolDownStart();
    if (start && now() - *start < std::max<std::int64_t>(coolDownSeconds, 0)) return false;
    engine::PreferenceStore& store = engine::PreferenceStore::current();
    auto saving = store.group();
    for (const std::string& key : claimKeys)
        store.setInt(key, 0);
    return true;
}

bool DailyRewardSchedule::claim(int reward) {
    restartIfDue();
    if (!isClaimable(reward)) return false;
    engine::PreferenceStore& store = engine::PreferenceStore::current();
    // One save: a crash can neither open the next reward early nor pay twice.
    auto saving = store.group();
    store.setInt(claimKeys[static_cast<std::size_t>(reward)], 1);
    const std::string time = std::to_string(now());
    store.setString(lastClaimKey, time);
    store.setString(coolDownFromKey, time);
    return true;
}

} // namespace kits
