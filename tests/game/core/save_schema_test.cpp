// The keys an imported save may hold: each key of the catalogue with its type and range, composite keys
// by prefix and item numbers, and what the game never writes refused with the reason.
#include "game/core/save_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Value = engine::PreferenceStore::Value;

TEST(SaveSchema, KnowsEveryKeyTheGameWritesAndNothingElse) {
    struct Case {
        const char* key;
        // The C++ type of the literal picks the stored type, so 1 is an int, 0.5f a float, and
        // text is wrapped in std::string. That is why "Sound" with 1 is refused for its type
        // although the number is in range.
        Value value;
        const char* refusal; // empty: accepted
    };
    // Ranges are tried at their edges, such as bike 14 against 15. The largest 64-bit time is a
    // valid whole number, so it is refused for lying too far ahead. An item number may not be
    // missing, negative or as long as 12345, and "coins" fails because case counts.
    const Case cases[] = {
        {"Coins", 0, ""},
        {"Coins", 2147483647, ""},
        {"Coins", -1, "outside the values"},
        {"Coins", std::string("500"), "saves it as int, not string"},
        {"SelectedBike", 14, ""},
        {"SelectedBike", 15, "outside the values"},
        {"SpeedCheck", 6, ""},
        {"Car14", 1, ""},
        {"Car3", 2, "outside the values"},
        {"CheckBodyColor01", 1, ""},    // bike 0, colour 1
        {"CheckBodyTaxture111", 1, ""}, // bike 1 item 11, or bike 11 item 1
        {"Shoes", 3, ""},               // the worn shoes
        {"Shoes2", 1, ""},              // owned shoes
        {"ShirtNo", 2, ""},
        {"BikeBody3", std::string("FF0000FF"), ""},
        {"BikeWheel3", std::string("00FF00"), ""},
        {"BikeBody3", std::string("#FF0000"), "not a colour"},
        {"Sound", 0.5f, ""},
        {"Music", 1.5f, "outside the values"},
        {"Sound", 1, "saves it as float, not int"},
        {"RewardButton6calaim", 1, ""},
        {"DailyRewardLastClaim", std::string("1700000000"), ""},
        {"DailyRewardLastClaim", std::string("9223372036854775807"), "at most a day from now"},
        {"DailyRewardLastClaim", std::string("yesterday"), "a time in whole seconds"},
        {"Car", 1, "not a key the game saves"},
        {"Car-1", 1, "not a key the game saves"},
        {"Car12345", 1, "not a key the game saves"},
        {"coins", 5, "not a key the game saves"},
        {"", 5, "not a key the game saves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Declared anew for each row, so a reason left by an earlier refusal cannot satisfy a
        // later one.
        std::string why;
        const bool accepted = game::checkSaveEntry({c.key, c.value}, why);
        EXPECT_EQ(accepted, std::string(c.refusal).empty()) << why;
        if (!accepted) {
            // Looks for a fragment, not the whole sentence, so the wording around it may change.
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

TEST(SaveSchema, AnImportedSaveIsAStartedGame) {
    using Entries = std::vector<engine::PreferenceStore::Entry>;
    struct Case {
        const char* name;
        Entries entries;
        const char* refusal; // empty: accepted
    };
    // The length 6 is needed because a string built from the bare literal would end at the NUL and
    // hold just "Co". That row also has "First", so the bad key is the only reason to refuse it,
    // and the reason must spell the NUL as \x00.
    const Case cases[] = {
        {"a started game", {{"Coins", 900}, {"First", 1}}, ""},
        {"no First", {{"Coins", 900}, {"Car3", 1}}, "no key \"First\""},
        {"nothing at all", {}, "no key \"First\""},
        {"a NUL in a key", {{"First", 1}, {std::string("Co\0ins", 6), 1}}, "key \"Co\\x00ins\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(game::checkSave(c.entries, why), std::string(c.refusal).empty()) << why;
        // Runs for accepted rows too, without a branch: an empty fragment is found at position 0
        // of any text.
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
}

} // namespace
