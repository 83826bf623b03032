// The catalogue of saved keys as a table: plain keys, and composite keys (a prefix and one or two item
// numbers run together, so only "digits with no leading zero" can be checked for those).
#include "game/core/save_schema.h"

#include "game/core/level_stars.h"
#include "game/core/race_circuit.h"
#include "game/core/race_difficulty.h"

#include "engine/core/format.h"
#include "game/core/game_constants.h"
#include "game/core/save_keys.h"
#include "kits/dailyreward/daily_reward_schedule.h"

#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <string_view>

namespace game {
namespace {

// Accepts or refuses the entries of a save by a table of rules. `checkSave` passes each entry to
// `checkSaveEntry`, which looks up its rule with `ruleFor`, compares the stored type, and then
// tests a number against the rule's range or a string with `checkText`. The first failure ends the
// check and leaves its reason in `why`. Nothing here writes to the store, so a caller can check a
// whole save before taking over any of it.
constexpr long long kLatestClaimAhead = 24 * 60 * 60;

using Type = engine::PreferenceStore::Type;

// The form a string value must have; number rules keep None and are judged by their range alone.
enum class Text { None, HexColour, UnixSeconds };

// One row of the catalogue. The bounds are inclusive and are doubles so that one pair serves both
// number types: a double holds every int exactly, INT_MAX included. String rules leave them at 0
// and set `text` instead.
struct KeyRule {
    std::string_view name;
    bool numbered; ///< the name is a prefix followed by item numbers
    Type type;
    double min = 0;
    double max = 0;
    Text text = Text::None;
};

// Loose enough for content that grows (levels, riders, items), tight enough that nothing absurd gets in.
constexpr int kIndexMax = 99;
// Highest bike number, not a count: bikes 0 to 14 pass.
constexpr int kBikeMax = 14;
constexpr double kFlag = 1;

// "Shoes" stands here twice: as a prefix it covers "Shoes3", an ownership flag, and as a plain key
// the worn item. The two cannot be confused, since a numbered rule needs at least one digit after
// its name. In the same way "ShirtNo" slips past the "Shirt" prefix, because "No" is not a number,
// and reaches its own row.
constexpr std::array kRules{
    KeyRule{keys::kSelectedMode, false, Type::Int, 0, Mode::SpeedCheck},
    KeyRule{keys::kSelectedLevel, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kSelectedBike, false, Type::Int, 0, kBikeMax},
    KeyRule{keys::kSelectedChar, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kRulesLevel, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kStuntLevel, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kCheckPointLvl, false, Type::Int, 0, kModeFinished},
    KeyRule{keys::kSpeedCheck, false, Type::Int, 0, kModeFinished},
    KeyRule{keys::kCoins, false, Type::Int, 0, INT_MAX},
    KeyRule{keys::kCar, true, Type::Int, 0, kFlag},
    KeyRule{keys::kChar, true, Type::Int, 0, kFlag},
    KeyRule{keys::kShirt, true, Type::Int, 0, kFlag},
    KeyRule{keys::kPent, true, Type::Int, 0, kFlag},
    KeyRule{keys::kSkin, true, Type::Int, 0, kFlag},
    KeyRule{keys::kHelmet, true, Type::Int, 0, kFlag},
    KeyRule{keys::kElbow, true, Type::Int, 0, kFlag},
    KeyRule{keys::kKnee, true, Type::Int, 0, kFlag},
    KeyRule{keys::kGlove, true, Type::Int, 0, kFlag},
    KeyRule{keys::kShoes, true, Type::Int, 0, kFlag},
    KeyRule{keys::kCheckBodyTaxture, true, Type::Int, 0, kFlag},
    KeyRule{keys::kCheckBodyColor, true, Type::Int, 0, kFlag},
    KeyRule{keys::kCheckWheelColor, true, Type::Int, 0, kFlag},
    KeyRule{keys::kShirtNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kPentNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kSkinNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kHelmetNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kElbowNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kKneeNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kGloveNo, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kShoes, false, Type::Int, 0, kIndexMax},
    KeyRule{keys::kBikeTaxture, true, Type::Int, 0, kIndexMax},
    KeyRule{keys::kBikeColor, true, Type::Int, 0, kIndexMax},
    KeyRule{keys::kWheelColor, true, Type::Int, 0, kIndexMax},
    KeyRule{keys::kColorTaxture, true, Type::Int, 0, kFlag},
    KeyRule{keys::kBikeBody, true, Type::String, 0, 0, Text::HexColour},
    KeyRule{keys::kBikeWheel, true, Type::String, 0, 0, Text::HexColour},
    KeyRule{keys::kSound, false, Type::Float, 0, 1},
    KeyRule{keys::kMusic, false, Type::Float, 0, 1},
    KeyRule{keys::kTiltSteering, false, Type::Int, 0, kFlag},
    KeyRule{keys::kTiltSensitivity, false, Type::Float, 0.5, 2},
    KeyRule{keys::kVibration, false, Type::Int, 0, kFlag},
    KeyRule{keys::kQualityLvl, false, Type::Int, 0, 2},
    KeyRule{keys::kFirst, false, Type::Int, 0, kFlag},
    KeyRule{keys::kFirsttimeMemeoryCheck, false, Type::Int, 0, kFlag},
    KeyRule{keys::kCutScene, false, Type::Int, 0, kFlag},
    KeyRule{keys::kOneTime, false, Type::Int, 0, kFlag},
    KeyRule{keys::kRulesStorySeen, false, Type::Int, 0, kFlag},
    KeyRule{keys::kStuntStorySeen, false, Type::Int, 0, kFlag},
    KeyRule{keys::kCountdownBike, false, Type::Int, 0, kBikeMax},
    KeyRule{keys::kRaceBestLap, false, Type::Float, 0, 1e6},
    KeyRule{keys::kRaceBestLapWestEnd, false, Type::Float, 0, 1e6},
    KeyRule{keys::kRaceBestLapEastNight, false, Type::Float, 0, 1e6},
    KeyRule{keys::kStars, true, Type::Int, 0, stars::kMost},
    KeyRule{keys::kFreeCoinsDay, false, Type::Int, 0, INT_MAX},
    KeyRule{keys::kRaceDifficulty, false, Type::Int, 0, race::kHard},
    KeyRule{keys::kRaceCircuit, false, Type::Int, 0, race::kCircuits - 1},
    KeyRule{keys::kFreeCoinsVideos, false, Type::Int, 0, kIndexMax},
    KeyRule{kits::DailyRewardSchedule::kDefaultLastClaimKey, false, Type::String, 0, 0, Text::UnixSeconds},
    KeyRule{kits::DailyRewardSchedule::kDefaultCoolDownFromKey, false, Type::String, 0, 0, Text::UnixSeconds},
};

// Item numbers as the game writes them: plain decimal, no sign, at most two numbers of two digits each
// run together (so a leading zero is bike 0 before an item number, as in "CheckBodyColor01").
bool isItemNumber(std::string_view digits) {
    // An empty rest is a bare prefix, which only a plain rule may match. Four digits cover the
    // longest pair: bike 14 with item 10 gives "1410".
    if (digits.empty() || digits.size() > 4) return false;
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Returns the first rule that fits the key, or null for a key the game does not save. The pointer
// stays valid after the call, as both the table and the claim rule have static storage.
const KeyRule* ruleFor(std::string_view key) {
    for (const KeyRule& rule : kRules) {
        if (!rule.numbered ? key == rule.name
                           : key.starts_with(rule.name) && isItemNumber(key.substr(rule.name.size())))
            return &rule;
    }
    // The daily reward's claim keys come from its kit as a list of strings, so they are compared
    // by full name here and share one flag rule instead of having rows in the table.
    for (const std::string& claim : kits::DailyRewardSchedule::defaultClaimKeys()) {
        static constexpr KeyRule kClaim{"", false, Type::Int, 0, kFlag};
        if (key == claim) return &kClaim;
    }
    return nullptr;
}

const char* typeName(Type type) {
    return type == Type::Int ? "int" : type == Type::Float ? "float" : "string";
}

bool checkText(Text kind, const std::string& text) {
    switch (kind) {
    case Text::HexColour: {
        engine::Color colour;
        // The saved text has no "#", so one is added for the parser. The length test comes first
        // and keeps out any other form the parser might take: "FFF" is refused for its three
        // characters.
        return (text.size() == 6 || text.size() == 8) && engine::format::parseHtmlColor("#" + text, colour);
    }
    case Text::UnixSeconds: {
        // A claim the next day at the latest: a later one would keep the reward shut for years.
        long long seconds = 0;
        // `from_chars` takes no leading space or plus sign and reports overflow through `ec`. It
        // stops quietly at the first character that is no digit, so `end` must also reach the end
        // of the text: "12abc" parses as 12 but is refused.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        const long long latest = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count() +
                                 kLatestClaimAhead;
        return ec == std::errc() && end == text.data() + text.size() && seconds >= 0 && seconds <= latest;
    }
    case Text::None:
        break;
    }
    return true;
}

} // namespace

// Leaves `why` untouched when the entry passes. The type must be settled before the range, because
// the `std::get` calls below throw if the entry holds another alternative.
bool checkSaveEntry(const engine::PreferenceStore::Entry& entry, std::string& why) {
    const KeyRule* rule = ruleFor(entry.key);
    if (rule == nullptr) {
        why = "not a key the game saves";
        return false;
    }
    // Relies on the enumerators of `Type` having the same order as the alternatives of the entry's
    // variant; reordering either one would make each check compare the wrong types.
    const auto type = static_cast<Type>(entry.value.index());
    if (type != rule->type) {
        why = std::string("the game saves it as ") + typeName(rule->type) + ", not " + typeName(type);
        return false;
    }
    // Builds the range text only when a check fails. The lower bound is printed as a float because
    // it can have a fraction, as in 0.5 to 2 for "TiltSensitivity"; the upper bounds in the table
    // are whole numbers.
    const auto range = [&] {
        return " (" + engine::format::defaultFloat(static_cast<float>(rule->min)) + " to " +
               engine::format::integer(static_cast<long long>(rule->max)) + ")";
    };
    switch (type) {
    case Type::Int: {
        const int v = std::get<int>(entry.value);
        if (v < rule->min || v > rule->max) {
            why = engine::format::integer(v) + " is outside the values the game saves" + range();
            return false;
        }
        break;
    }
    case Type::Float: {
        const float v = std::get<float>(entry.value);
        // Written as a negated "inside" test so that NaN is refused: each comparison with NaN is
        // false, and the plain "below or above" form used for ints would let it through.
        if (!(v >= rule->min && v <= rule->max)) {
            why = engine::format::defaultFloat(v) + " is outside the values the game saves" + range();
            return false;
        }
        break;
    }
    case Type::String:
        if (!checkText(rule->text, std::get<std::string>(entry.value))) {
            // Quotes at most 40 characters, so a huge string in the file cannot swell the message.
            // Two wordings are enough, since a rule with `Text::None` does not fail `checkText`.
            why = "\"" + std::get<std::string>(entry.value).substr(0, 40) + "\" is not " +
                  (rule->text == Text::HexColour ? "a colour as the game saves it (RRGGBB or RRGGBBAA)"
                                                 : "a time in whole seconds, at most a day from now");
            return false;
        }
        break;
    }
    return true;
}

bool checkSave(const std::vector<engine::PreferenceStore::Entry>& entries, std::string& why) {
    bool started = false;
    for (const engine::PreferenceStore::Entry& entry : entries) {
        if (!checkSaveEntry(entry, why)) {
            // Puts the key in front of the reason already in `why`: "Coins" at -5 is reported as
            // key "Coins": -5 is outside the values the game saves, followed by the range.
            why = "key \"" + engine::format::quotable(entry.key) + "\": " + why;
            return false;
        }
        // Remembers that "First" was met anywhere in the list, so the order of the entries does
        // not matter.
        started = started || entry.key == keys::kFirst;
    }
    // Without it the menu would take the save for a first start and lay the starting values over it.
    if (!started) {
        why = "no key \"First\": not a save of a game that has been started";
        return false;
    }
    return true;
}

} // namespace game
