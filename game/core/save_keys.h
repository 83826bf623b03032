// Every key the game saves, by name: the game's code and the save schema spell keys through these, so a
// mistyped key does not compile. The texts are the saved data's own and never change. The daily
// reward's keys belong to its kit (kits::DailyRewardSchedule).
#pragma once

#include <string_view>

namespace game::keys {

// ---- choices the menu hands to the ride ----
inline constexpr std::string_view kSelectedMode = "SelectedMode";
inline constexpr std::string_view kSelectedLevel = "SelectedLevel";
inline constexpr std::string_view kSelectedBike = "SelectedBike";
inline constexpr std::string_view kSelectedChar = "SelectedChar";

// ---- progress ----
inline constexpr std::string_view kRulesLevel = "RulesLevel";
inline constexpr std::string_view kStuntLevel = "StuntLevel";
inline constexpr std::string_view kCheckPointLvl = "CheckPointLvl";
inline constexpr std::string_view kSpeedCheck = "SpeedCheck";
/// + mode + level: the best stars of a level.
inline constexpr std::string_view kStars = "Stars";
inline constexpr std::string_view kRaceBestLap = "RaceBestLap";
// The other circuits' best laps (their RaceRewards name these keys in the scene).
inline constexpr std::string_view kRaceBestLapWestEnd = "RaceBestLapWestEnd";
inline constexpr std::string_view kRaceBestLapEastNight = "RaceBestLapEastNight";
inline constexpr std::string_view kRaceCircuit = "RaceCircuit";
inline constexpr std::string_view kRaceDifficulty = "RaceDifficulty";

// ---- the wallet (read and written by game::wallet only) ----
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kFreeCoinsDay = "FreeCoinsDay";
inline constexpr std::string_view kFreeCoinsVideos = "FreeCoinsVideos";

// ---- ownership flags: the prefix + item number(s) ----
/// + bike
inline constexpr std::string_view kCar = "Car";
/// + rider
inline constexpr std::string_view kChar = "Char";
/// + item, for each outfit piece; "Shoes" alone is also the worn shoes
inline constexpr std::string_view kShirt = "Shirt";
inline constexpr std::string_view kPent = "Pent";
inline constexpr std::string_view kSkin = "Skin";
inline constexpr std::string_view kHelmet = "Helmet";
inline constexpr std::string_view kElbow = "Elbow";
inline constexpr std::string_view kKnee = "Knee";
inline constexpr std::string_view kGlove = "Glove";
inline constexpr std::string_view kShoes = "Shoes";
/// + bike + item, for each paint category
inline constexpr std::string_view kCheckBodyTaxture = "CheckBodyTaxture";
inline constexpr std::string_view kCheckBodyColor = "CheckBodyColor";
inline constexpr std::string_view kCheckWheelColor = "CheckWheelColor";

// ---- what the rider wears: the 0-based item of each piece ----
inline constexpr std::string_view kShirtNo = "ShirtNo";
inline constexpr std::string_view kPentNo = "PentNo";
inline constexpr std::string_view kSkinNo = "SkinNo";
inline constexpr std::string_view kHelmetNo = "HelmetNo";
inline constexpr std::string_view kElbowNo = "ElbowNo";
inline constexpr std::string_view kKneeNo = "KneeNo";
inline constexpr std::string_view kGloveNo = "GloveNo";

// ---- each bike's saved look: the prefix + bike ----
inline constexpr std::string_view kBikeTaxture = "BikeTaxture";
inline constexpr std::string_view kBikeColor = "BikeColor";
inline constexpr std::string_view kWheelColor = "WheelColor";
/// 1 for a body texture, 0 for a plain colour
inline constexpr std::string_view kColorTaxture = "ColorTaxture";
inline constexpr std::string_view kBikeBody = "BikeBody";
inline constexpr std::string_view kBikeWheel = "BikeWheel";

// ---- settings ----
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kTiltSteering = "TiltSteering";
inline constexpr std::string_view kTiltSensitivity = "TiltSensitivity";
inline constexpr std::string_view kVibration = "Vibration";
inline constexpr std::string_view kQualityLvl = "Quality_Lvl";

// ---- one-time flags ----
/// The game has been started: the first-run values are written.
inline constexpr std::string_view kFirst = "First";
inline constexpr std::string_view kFirsttimeMemeoryCheck = "FirsttimeMemeoryCheck";
inline constexpr std::string_view kCutScene = "CutScene";
/// The paint screen has been opened once.
inline constexpr std::string_view kOneTime = "OneTime";
/// The rules and stunt stories of the level screens have been shown.
inline constexpr std::string_view kRulesStorySeen = "A";
inline constexpr std::string_view kStuntStorySeen = "B";
/// The start countdown's bike; nothing writes it.
inline constexpr std::string_view kCountdownBike = "car";

} // namespace game::keys
