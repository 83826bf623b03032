// The daily-reward calendar against a fake wall clock: claim order, the 24-hour cool-down and its
// countdown text, payment through bindings, and a device clock or saved time that cannot be trusted.
#include "kits/dailyreward/daily_reward_buttons.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using kits::DailyRewardButtons;

namespace {

// Moves a daily-reward calendar through time by assigning to `now`, which its clock reads on
// demand. A claim goes in by a button tap or a direct call, and its effects are read in three
// places: the flags and last claim time in an in-memory store, the amounts that arrive at the
// wallet through the onClaim binding, and the button labels after a frame. Several tests write odd
// values straight into the store to see how the calendar reads them back.
constexpr std::int64_t kDay = 24 * 60 * 60;
// A fixed start keeps the stored time predictable: the first-claim test expects these digits as
// text.
constexpr std::int64_t kStart = 1'700'000'000;

/// Stands where the game's coin wallet would: writes down every amount it is paid.
class Wallet : public engine::Component {
public:
    // Amounts are kept in order and with repeats, so a double payment or a wrong reward shows up.
    std::vector<int> paid;
    void pay(int amount) { paid.push_back(amount); }
    // Bindings find the method by the text "Pay", so this name and the registered type name must
    // match those in the binding below.
    static void describe(engine::TypeBuilder<Wallet>& t) { t.op("Pay", &Wallet::pay); }
};

class DailyRewardTest : public ::testing::Test {
protected:
    DailyRewardTest() {
        engine::log::setQuiet(true);
        engine::log::clear();
        // The current store is a global pointer to this fixture's member, set before the calendar
        // exists so that the calendar reads from it.
        engine::PreferenceStore::setCurrent(&store);
        kits::registerDailyRewardTypes();
        engine::registerComponent<Wallet>("DailyRewardTestWallet");

        auto* walletObject = world.createObject("wallet");
        wallet = walletObject->addComponent<Wallet>();
        calendarObject = world.createObject("calendar");
        calendar = calendarObject->addComponent<DailyRewardButtons>();
        calendar->clock = [this] { return now; };
        // The binding has no argument of its own; the amount that reaches pay comes from the
        // claimed reward.
        calendar->onClaim = {engine::Binding{walletObject, "DailyRewardTestWallet", "Pay", {}}};
        for (int i = 0; i < 7; ++i) {
            auto* b = world.createObject("reward" + std::to_string(i), calendarObject);
            kits::DailyRewardButton reward;
            reward.button = b->addComponent<engine::Button>();
            reward.timeText = b->addComponent<engine::Text>();
            // The amounts run from 10 to 70 and all differ, so a payment identifies its reward.
            reward.amount = 10 * (i + 1);
            // As authored: each button claims its own reward by number.
            reward.button->onClick = {
                engine::Binding{calendarObject, "DailyRewardButtons", "Claim", engine::Arg(i)}};
            calendar->buttons.push_back(reward);
        }
        world.runFrame(1.0 / 60);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the store still exists.
    ~DailyRewardTest() override { engine::PreferenceStore::setCurrent(nullptr); }

    // Runs a frame first, because the label has to catch up with a changed `now` or store before
    // it is read.
    std::string text(int i) {
        world.runFrame(1.0 / 60);
        return calendar->buttons[static_cast<std::size_t>(i)].timeText->text;
    }
    bool interactable(int i) {
        world.runFrame(1.0 / 60);
        return calendar->buttons[static_cast<std::size_t>(i)].button->interactable;
    }
    // Runs no frame, so a test can check the payment and the store directly after the tap.
    void tap(int i) {
        engine::Button* b = calendar->buttons[static_cast<std::size_t>(i)].button.get();
        b->beginPress();
        b->endPress(true);
    }
    std::vector<int> flags() const {
        std::vector<int> out;
        // Reads the store itself, not the calendar's view of it; a missing key counts as 0.
        for (const auto& key : kits::DailyRewardSchedule::defaultClaimKeys())
            out.push_back(store.getInt(key, 0));
        return out;
    }
    int warnings() const {
        int n = 0;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        for (const auto& l : engine::log::lines())
            if (l.rfind("daily reward: stored claim time", 0) == 0) ++n;
        return n;
    }

    engine::PreferenceStore store; // memory only
    engine::World world;
    Wallet* wallet = nullptr;
    engine::SceneObject* calendarObject = nullptr;
    DailyRewardButtons* calendar = nullptr;
    std::int64_t now = kStart;
};

using Ints = std::vector<int>;

TEST(DailyRewardText, CountdownFormat) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Hours do not roll over into days: 7 days are 604800 s, or 168 hours. Negative time is shown
    // as zero.
    for (const Case& c :
         {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{3600, "01:00:00"}, Case{kDay - 1, "23:59:59"},
          Case{kDay, "24:00:00"}, Case{7 * kDay, "168:00:00"}, Case{-5, "00:00:00"}})
        EXPECT_EQ(kits::formatCountdown(c.seconds), c.text) << c.seconds;
}

TEST_F(DailyRewardTest, FirstClaimMarksTheFlagStoresTheTimeAndPays) {
    EXPECT_EQ(text(0), "00:00:00");
    EXPECT_TRUE(interactable(0));
    // Before the first claim the second reward already shows a full day, since it cannot open
    // sooner than 24 hours after the first.
    EXPECT_EQ(text(1), "24:00:00");
    EXPECT_FALSE(interactable(1));

    tap(0);
    EXPECT_EQ(wallet->paid, Ints{10});
    EXPECT_EQ(flags(), (Ints{1, 0, 0, 0, 0, 0, 0}));
    // Written out as literals, odd spelling included, because these keys are the save format: a
    // changed key would no longer find the progress already stored.
    EXPECT_EQ(store.getInt("RewardButtoncalaim"), 1);
    EXPECT_EQ(store.getString("DailyRewardLastClaim"), "1700000000");
    EXPECT_EQ(text(0), "Claimed");
    EXPECT_FALSE(interactable(0));
    EXPECT_EQ(text(1), "24:00:00");
    // The wait for the next reward is 24 hours, and each reward after it adds another 24.
    EXPECT_EQ(text(2), "48:00:00") << "the earliest it could open";
}

TEST_F(DailyRewardTest, CountdownFollowsTheClockAndTheHiddenCalendarStillAnswers) {
    calendar->claim(0);
    now += 1;
    EXPECT_EQ(text(1), "23:59:59");
    now = kStart + kDay - 1;
    EXPECT_EQ(text(1), "00:00:01");
    EXPECT_FALSE(interactable(1));

    // The menu asks every frame while the calendar panel is hidden.
    calendarObject->setActive(false);
    now = kStart + kDay;
    ASSERT_EQ(DailyRewardButtons::live(), calendar);
    // The remaining time is worked out from the clock when asked, with no frame run since `now`
    // changed, so a hidden calendar still gives the right answer.
    EXPECT_EQ(DailyRewardButtons::live()->remainingTimeText(1), "00:00:00");
    EXPECT_TRUE(calendar->isClaimable(1));

    calendarObject->setActive(true);
    EXPECT_TRUE(interactable(1));
    tap(1);
    EXPECT_EQ(wallet->paid, (Ints{10, 20}));
    EXPECT_EQ(text(2), "24:00:00");
}

TEST_F(DailyRewardTest, RewardsOpenOnlyInOrderAndOnlyOnce) {
    calendar->claim(2); // not its turn
    calendar->claim(1);
    EXPECT_TRUE(wallet->paid.empty());
    EXPECT_EQ(flags(), (Ints{0, 0, 0, 0, 0, 0, 0}));

    calendar->claim(0);
    calendar->claim(0);
    now += kDay;
    calendar->claim(2); // cool-down over, but reward 1 comes first
    // Numbers outside 0 to 6 are refused without paying or touching a flag.
    calendar->claim(-1);
    calendar->claim(7);
    EXPECT_EQ(wallet->paid, Ints{10});
    EXPECT_EQ(flags(), (Ints{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(engine::log::lines().empty()) << "a refused claim says why";
}

TEST_F(DailyRewardTest, AllSevenClaimedOneADay) {
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(calendar->remainingTimeText(day), "00:00:00") << day;
        calendar->claimNext();
        calendar->claimNext(); // the same day again pays nothing
        now += kDay;
    }
    EXPECT_EQ(wallet->paid, (Ints{10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(flags(), (Ints{1, 1, 1, 1, 1, 1, 1}));
    // With seven rewards numbered from 0, a next reward of 7 means that none is left.
    EXPECT_EQ(calendar->schedule().nextReward(), 7);
}

TEST_F(DailyRewardTest, AfterTheSeventhDayAndItsCoolDownTheCalendarStartsAgain) {
    for (int day = 0; day < 7; ++day, now += kDay)
        calendar->claimNext();
    // The loop adds a day after the seventh claim as well. Taking it off and adding a day less one
    // second stops just short of the end of the cool-down.
    now -= kDay; // the moment of the seventh claim
    now += kDay - 1;
    calendar->refresh();
    EXPECT_EQ(flags(), (Ints{1, 1, 1, 1, 1, 1, 1})) << "still within the cool-down";
    EXPECT_FALSE(interactable(0));
    calendar->claimNext();
    EXPECT_EQ(wallet->paid.size(), 7u);

    now += 1;
    calendar->refresh();
    // Flags are cleared once the full 24 hours after the seventh claim have passed, not at that
    // claim.
    EXPECT_EQ(flags(), (Ints{0, 0, 0, 0, 0, 0, 0})) << "day 1 again";
    EXPECT_TRUE(interactable(0));
    EXPECT_EQ(text(0), "00:00:00");
    EXPECT_FALSE(interactable(1));
    calendar->claimNext();
    EXPECT_EQ(wallet->paid.back(), 10) << "the first day's reward again";
    EXPECT_EQ(flags(), (Ints{1, 0, 0, 0, 0, 0, 0}));

    // A claim made straight after the cool-down, with no frame in between, restarts it too.
    for (int day = 1; day < 7; ++day) {
        now += kDay;
        calendar->claimNext();
    }
    now += kDay;
    // No refresh comes first, so the claim itself must notice that the round is over, clear the
    // seven flags and then set the first.
    calendar->claim(0);
    EXPECT_EQ(flags(), (Ints{1, 0, 0, 0, 0, 0, 0}));
    // Seven payments from the first round, one after the restart, six in the loop and this last
    // one make 15.
    EXPECT_EQ(wallet->paid.size(), 15u);
}

TEST_F(DailyRewardTest, ClockSetBackNeverOpensEarly) {
    calendar->claim(0);
    struct Case {
        std::int64_t at;
        const char* text;
        bool open;
    };
    // Time before the last claim counts as no time passed: an hour back shows 24:00:00, not
    // 25:00:00, and the reward opens exactly one day after the claim.
    for (const Case& c : {Case{kStart - 3600, "24:00:00", false}, Case{kStart - 10 * kDay, "24:00:00", false},
                          Case{0, "24:00:00", false}, Case{kStart + kDay - 1, "00:00:01", false},
                          Case{kStart + kDay, "00:00:00", true}}) {
        now = c.at;
        EXPECT_EQ(text(1), c.text) << c.at;
        EXPECT_EQ(calendar->isClaimable(1), c.open) << c.at;
    }
    now = -5; // a broken clock reads as the epoch
    EXPECT_EQ(text(1), "24:00:00");
}

TEST_F(DailyRewardTest, DamagedSavedTimeOpensTheNextRewardAndIsRepaired) {
    for (const char* damaged :
         {"", "abc", "12x", "-5", " 1700000000", "+1700000000", "99999999999999999999999"}) {
        // The previous pass ended with the second reward claimed, so both flags are put back
        // before the next damaged value goes in.
        store.setInt("RewardButtoncalaim", 1);
        store.setInt("RewardButton1calaim", 0);
        store.setString("DailyRewardLastClaim", damaged);
        engine::log::clear();
        for (int frame = 0; frame < 5; ++frame)
            EXPECT_EQ(text(1), "00:00:00") << damaged;
        // Five frames read the same damaged value, yet it may be reported just once; the log was
        // cleared beforehand so that earlier passes do not count.
        EXPECT_EQ(warnings(), 1) << damaged;
        calendar->claim(1);
        EXPECT_EQ(store.getInt("RewardButton1calaim"), 1) << damaged;
        // The claim replaces the damaged text with the current time, from which the next cool-down
        // runs as usual.
        EXPECT_EQ(store.getString("DailyRewardLastClaim"), std::to_string(now)) << damaged;
        EXPECT_EQ(text(2), "24:00:00") << damaged;
    }
    // Saved with the wrong type reads as damaged too.
    store.setInt("RewardButton1calaim", 0);
    // The time is kept as text, so a number under the same key cannot be read as a claim time, and
    // the reward is open again.
    store.setInt("DailyRewardLastClaim", 5);
    EXPECT_TRUE(calendar->isClaimable(1));
}

TEST_F(DailyRewardTest, OnlyAFlagOfExactlyOneCountsAsClaimed) {
    store.setInt("RewardButtoncalaim", 2);
    EXPECT_EQ(calendar->schedule().nextReward(), 0);
    EXPECT_TRUE(interactable(0));
    calendar->claim(0);
    EXPECT_EQ(store.getInt("RewardButtoncalaim"), 1);

    // A later flag already set (hand-edited store) stays claimed and is skipped.
    store.setInt("RewardButton2calaim", 1);
    now += kDay;
    EXPECT_EQ(text(2), "Claimed");
    // The skipped reward still takes up its day: the second reward is open now, and the fourth
    // lies two places further on, hence 48 hours.
    EXPECT_EQ(text(3), "48:00:00");
    calendar->claim(1);
    EXPECT_EQ(calendar->schedule().nextReward(), 3);
    // The preset flag moved the calendar on without a payment, so the 30 of the third reward is
    // missing here.
    EXPECT_EQ(wallet->paid, (Ints{10, 20}));
}

} // namespace
