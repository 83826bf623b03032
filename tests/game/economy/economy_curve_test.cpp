// The coin economy as shipped: prices, level rewards, race rewards and daily amounts read from the
// content, played by a model player who completes the levels as they come (in the times of
// level_play_times.json) and races, and checked against the curve: the first bike beyond the free
// ones after 15-20 minutes, all 15 bikes after about 5 hours, everything after about 12 hours, and
// no level that pays more per minute than the race.
#include "game/services/commercial_ad.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

json readJson(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Scene files open with a line saying which generator wrote them.
    if (s.starts_with("//")) s.erase(0, s.find('\n'));
    return json::parse(s);
}

json scene(const std::string& name) {
    return readJson(std::string(MOTOCITY_CONTENT_DIR) + "/scenes/" + name + ".json");
}

// Every component of `type` anywhere in a scene.
std::vector<json> components(const json& node, const std::string& type) {
    std::vector<json> out;
    std::function<void(const json&)> walk = [&](const json& n) {
        if (n.is_object()) {
            // a binding names a type too, with the operation it calls
            if (n.contains("type") && n["type"] == type && !n.contains("op")) out.push_back(n);
            for (const auto& [k, v] : n.items())
                walk(v);
        } else if (n.is_array()) {
            for (const auto& v : n)
                walk(v);
        }
    };
    walk(node);
    return out;
}

// ---- the model player ---------------------------------------------------------------------------
// One place for what the model assumes about a player; the level times are in the JSON table.
constexpr int kFirstRunCoins = 500;
constexpr double kRetryFactor = 1.5;      // a first clear takes half again a clean run's time
constexpr double kLevelOverhead = 20;     // seconds: the objective panel, the outcome panel
constexpr double kRaceMinutes = 3.5;      // three laps on NORMAL, the countdown, the podium, the menu
constexpr int kRaceEveryLevels = 5;       // a race after every five levels cleared
constexpr int kRacePlace = 2;             // on NORMAL a good rider finishes second as often as not
constexpr double kDailyEveryMinutes = 60; // one day's reward per hour of play
constexpr int kFirstClearStars = 2;       // finished under par, not always clean
constexpr double kBreakSeconds = game::CommercialAd::kBreakSeconds;

struct Economy {
    std::vector<int> levelReward;
    int starBonus = 0;
    std::vector<int> placeCoins;
    int otherCoins = 0;
    std::vector<int> daily;
    double breakEvery = 0; // seconds of riding between commercial breaks
    std::vector<int> bikePrices;
    long long riders = 0, outfits = 0, paint = 0;

    int raceCoins(int place) const {
        return place >= 1 && place <= static_cast<int>(placeCoins.size()) ? placeCoins[place - 1]
                                                                          : otherCoins;
    }
    long long bikes() const { return std::accumulate(bikePrices.begin(), bikePrices.end(), 0LL); }
    int firstPaidBike() const {
        int best = 0;
        for (int p : bikePrices)
            if (p > 0 && (best == 0 || p < best)) best = p;
        return best;
    }
};

Economy readEconomy() {
    Economy e;
    const json ride = scene("GamePlayFinal");
    const json manager = components(ride, "GameManger").at(0);
    e.levelReward = manager.at("levelReward").get<std::vector<int>>();
    e.starBonus = manager.at("starBonus").get<int>();
    e.breakEvery = components(ride, "CommercialAd").at(0).at("adsDelay").get<double>() + kBreakSeconds;

    const json race = components(scene("Race"), "RaceRewards").at(0);
    e.placeCoins = race.at("placeCoins").get<std::vector<int>>();
    e.otherCoins = race.at("otherCoins").get<int>();
    // The model races on NORMAL.
    const int normalShare = race.at("difficultyShare").at(1).get<int>();
    for (int& coins : e.placeCoins)
        coins = coins * normalShare / 100;
    e.otherCoins = e.otherCoins * normalShare / 100;

    const json menu = scene("MainMenu");
    const json calendar = components(menu, "DailyRewardButtons").at(0);
    for (const json& day : calendar.at("buttons"))
        e.daily.push_back(day.at("amount").get<int>());
    for (const json& info : components(menu, "CarInfoScript")) {
        // Bikes carry their group; riders only a price.
        if (info.contains("vehicleType"))
            e.bikePrices.push_back(info.at("price").get<int>());
        else
            e.riders += info.at("price").get<int>();
    }
    // Every outfit piece but the first of each kind is bought.
    const json outfit = components(menu, "CharacterCustomization").at(0);
    const std::map<std::string, std::string> pieces{
        {"JacketPrice", "JacketLockImages"}, {"PentPrice", "PentLockImages"},
        {"SkinPrice", "SkinLockImages"},     {"HelmetPrice", "HelmetLockImages"},
        {"ElbowPrice", "ElbowLockImages"},   {"KneePrice", "KneeLockImages"},
        {"GlovePrice", "GloveLockImages"},   {"ShoesPrice", "ShoesLockImages"}};
    for (const auto& [price, locks] : pieces)
        e.outfits += outfit.at(price).get<long long>() * static_cast<long long>(outfit.at(locks).size() - 1);
    // Every paint of every bike, but the first of each kind on bike 0.
    const json paint = components(menu, "BikeCustomization").at(0);
    for (std::size_t b = 0; b < paint.at("bike").size(); ++b) {
        const json& body = paint.at("bike")[b];
        const json& wheel = paint.at("bikesWheelDatas")[b];
        const long long free = b == 0 ? 1 : 0;
        e.paint += body.at("TaxturePrice").get<long long>() *
                   (static_cast<long long>(body.at("BikeTexture").size()) - free);
        e.paint += body.at("ColorPrice").get<long long>() *
                   (static_cast<long long>(body.at("BikeColor").size()) - free);
        e.paint += wheel.at("WheelColorPrice").get<long long>() *
                   (static_cast<long long>(wheel.at("WheelColor").size()) - free);
    }
    return e;
}

struct Level {
    int mode, number;
    double seconds;
};

std::vector<Level> playOrder() {
    const json table = readJson(std::string(MOTOCITY_TEST_DATA_DIR) + "/level_play_times.json");
    std::vector<Level> out;
    for (int mode : table.at("order")) {
        const json& m = table.at("modes").at(std::to_string(mode));
        const auto seconds = m.at("seconds").get<std::vector<double>>();
        for (int n = m.at("first").get<int>(); n < static_cast<int>(seconds.size()); ++n)
            out.push_back({mode, n, seconds[static_cast<std::size_t>(n)]});
    }
    return out;
}

// Coins against minutes played: one point after each level and each race.
class Curve {
public:
    Curve(const Economy& e, const std::vector<Level>& levels) : m_e(e) {
        m_coins = kFirstRunCoins;
        pass(0, false);
        int cleared = 0;
        for (const Level& level : levels) {
            pass((level.seconds * kRetryFactor + kLevelOverhead) / 60, true);
            const int reward = e.levelReward.at(static_cast<std::size_t>(level.number));
            m_coins += reward + (kFirstClearStars - 1) * reward * e.starBonus / 100;
            m_points.emplace_back(m_minutes, m_coins);
            if (++cleared % kRaceEveryLevels == 0) race();
        }
        while (m_minutes < 24 * 60)
            race();
    }
    /// Minutes of play until the coins earned reach `cost`.
    double minutesTo(long long cost) const {
        for (const auto& [minutes, coins] : m_points)
            if (coins >= cost) return minutes;
        return 1e9;
    }

private:
    const Economy& m_e;
    double m_minutes = 0, m_riding = 0;
    long long m_coins = 0;
    int m_breaks = 0, m_claims = 0;
    std::vector<std::pair<double, long long>> m_points;

    void race() {
        pass(kRaceMinutes, false);
        m_coins += m_e.raceCoins(kRacePlace);
        m_points.emplace_back(m_minutes, m_coins);
    }
    void pass(double minutes, bool riding) {
        m_minutes += minutes;
        if (riding) {
            m_riding += minutes * 60;
            const int due = static_cast<int>(m_riding / m_e.breakEvery);
            m_coins += static_cast<long long>(due - m_breaks) * game::CommercialAd::kBreakCoins;
            m_breaks = due;
        }
        while (m_claims < static_cast<int>(m_minutes / kDailyEveryMinutes) + 1) {
            m_coins += m_e.daily.at(static_cast<std::size_t>(m_claims) % m_e.daily.size());
            ++m_claims;
        }
    }
};

TEST(EconomyCurve, BuyingTakesTheTimesThePlayerIsPromised) {
    const Economy e = readEconomy();
    ASSERT_EQ(e.bikePrices.size(), 15u);
    const Curve curve(e, playOrder());
    const long long everything = e.bikes() + e.riders + e.outfits + e.paint;
    struct Band {
        const char* what;
        long long cost;
        double from, to; // minutes
    };
    const Band bands[] = {
        {"the first bike beyond the free ones", e.firstPaidBike(), 15, 20},
        {"all 15 bikes", e.bikes(), 4.5 * 60, 5.5 * 60},
        {"everything: bikes, riders, outfits, paint", everything, 10.5 * 60, 13.5 * 60},
    };
    for (const Band& band : bands) {
        const double minutes = curve.minutesTo(band.cost);
        std::cout << band.what << ": " << band.cost << " coins after " << minutes << " min\n";
        EXPECT_GE(minutes, band.from) << band.what << " (" << band.cost << " coins) comes too soon";
        EXPECT_LE(minutes, band.to) << band.what << " (" << band.cost << " coins) comes too late";
    }
}

TEST(EconomyCurve, NoLevelPaysMorePerMinuteThanTheRace) {
    const Economy e = readEconomy();
    // A replay pays the level's reward (its stars are already won) and the breaks of its minutes.
    const double breaksPerMinute = game::CommercialAd::kBreakCoins * 60 / e.breakEvery;
    const double racePerMinute = e.raceCoins(kRacePlace) / kRaceMinutes;
    for (const Level& level : playOrder()) {
        const double minutes = (level.seconds + kLevelOverhead) / 60;
        const double perMinute =
            e.levelReward.at(static_cast<std::size_t>(level.number)) / minutes + breaksPerMinute;
        EXPECT_LE(perMinute, racePerMinute)
            << "mode " << level.mode << " level " << level.number << " pays " << perMinute << " a minute";
    }
}

} // namespace
