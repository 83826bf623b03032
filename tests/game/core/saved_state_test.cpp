// The saved player state: composite keys, checked indexes from a damaged save, and the wallet.
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/wallet.h"

#include "engine/core/log.h"
#include "tests/engine/store/failing_disk.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace game;

namespace {

// Checks key joining, index fallback and the wallet against a store that each test owns, which the
// fixture installs as the current one so that prefs(), savedIndex and the wallet work on it. Tests
// seed values through prefs(), call a helper and read the result back. The log is emptied during
// set-up, so a warning found later comes from the test itself.
class SavedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PreferenceStore::setCurrent(&store);
        engine::log::setQuiet(true);
        engine::log::clear();
    }
    // The store dies with the fixture, so the current pointer is cleared first and cannot dangle.
    void TearDown() override { engine::PreferenceStore::setCurrent(nullptr); }
    engine::PreferenceStore store;
};

TEST_F(SavedStateTest, CompositeKeysJoinDigitsWithoutSeparator) {
    EXPECT_EQ(key("Car", 5), "Car5");
    EXPECT_EQ(key("Shoes", 1), "Shoes1");
    // Bike 1 item 11 and bike 11 item 1 are one key, as saved games already rely on.
    EXPECT_EQ(key("CheckBodyTaxture", 1, 11), key("CheckBodyTaxture", 11, 1));
    prefs().setInt(key("CheckBodyColor", 1, 11), 1);
    EXPECT_EQ(prefs().getInt(key("CheckBodyColor", 11, 1)), 1);
    prefs().setInt("Shoes", 2);
    prefs().setInt(key("Shoes", 1), 1);
    EXPECT_EQ(prefs().getInt("Shoes"), 2) << "the worn shoe index and shoe ownership coexist";
}

TEST_F(SavedStateTest, OutOfRangeIndexesFallBackToTheFirstEntryWithAWarning) {
    // With 15 entries the valid indexes run from 0 to 14: 14 passes unchanged, while -1 and 15
    // both become 0.
    const std::pair<int, int> cases[] = {{3, 3}, {-1, 0}, {15, 0}, {14, 14}};
    for (auto [stored, expected] : cases) {
        prefs().setInt("SelectedBike", stored);
        EXPECT_EQ(savedIndex("SelectedBike", 15), expected) << stored;
    }
    EXPECT_TRUE(engine::log::contains("SelectedBike -1 is out of range (0-14); using 0"));
    EXPECT_TRUE(engine::log::contains("SelectedBike 15 is out of range (0-14); using 0"));
}

TEST_F(SavedStateTest, WalletSpendsOnlyWhatItHoldsAndCreditsWithoutLimit) {
    prefs().setInt("Coins", 300);
    EXPECT_FALSE(wallet::spend(301));
    EXPECT_EQ(wallet::balance(), 300);
    EXPECT_TRUE(wallet::spend(300)) << "exactly the balance buys the item";
    EXPECT_EQ(wallet::balance(), 0);
    wallet::credit(2000);
    // The two credits bring the balance to 2147483000, only 647 below the largest int, so the next
    // 2000 stops at 2147483647.
    wallet::credit(2147483000 - 2000);
    EXPECT_EQ(wallet::balance(), 2147483000);
    wallet::credit(2000); // a 32-bit balance must not wrap round to a debt
    EXPECT_EQ(wallet::balance(), 2147483647);
}

// The one door to the coins: whoever shows the balance hears every change, and a purchase whose save
// fails is heard going back.
TEST_F(SavedStateTest, WalletListenersHearEveryChangeOfTheBalanceUntilTheyLeave) {
    testsupport::FailingDisk::get(); // under the store from its first file on
    testsupport::ScratchDir folder("wallet");
    engine::PreferenceStore disk(folder.path());
    engine::PreferenceStore::setCurrent(&disk);
    std::vector<int> heard;
    {
        const wallet::Subscription listening = wallet::subscribe([&](int coins) { heard.push_back(coins); });
        wallet::open(500);
        wallet::open(900); // a save that holds coins keeps them
        wallet::credit(100);
        EXPECT_FALSE(wallet::spend(601));
        EXPECT_EQ(wallet::buy(200, [] { prefs().setInt("Car3", 1); }), wallet::Purchase::Bought);
        EXPECT_EQ(wallet::buy(9000, [] { prefs().setInt("Car4", 1); }), wallet::Purchase::Short);
        testsupport::FailingDisk::get().arm(testsupport::FailingDisk::Mode::FailFromThen, 1,
                                            SQLITE_IOERR_WRITE);
        EXPECT_EQ(wallet::buy(100, [] { prefs().setInt("Car2", 1); }), wallet::Purchase::NotSaved);
        testsupport::FailingDisk::get().disarm();
        EXPECT_EQ(wallet::balance(), 400);
        EXPECT_FALSE(prefs().hasKey("Car2"));
    }
    EXPECT_EQ(heard, (std::vector<int>{500, 600, 400, 300, 400}))
        << "the undone purchase is heard going back";
    wallet::credit(1);
    EXPECT_EQ(heard.size(), 5u) << "a subscription that ended hears nothing";
    engine::PreferenceStore::setCurrent(&store);
}

TEST(GameConstants, ProcessStartValues) {
    EXPECT_EQ(GameConstants::currentRuleLevel, 1);
    EXPECT_EQ(GameConstants::currentStuntLevel, 1);
    EXPECT_EQ(GameConstants::freemode, 0);
    EXPECT_EQ(GameConstants::currentSelectedMode, 0);
    EXPECT_EQ(GameConstants::rewardType, RewardType::time);
}

} // namespace
