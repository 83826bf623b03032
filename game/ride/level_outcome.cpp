// The ride controller's outcomes: completing or failing a level, paying its coin reward and the
// doubled reward, recording progress per mode, the panel buttons (next, restart, main menu), the
// respawn, and the check at every ride start for a bike still to be given away.
#include "game/ride/game_manger.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/level_stars.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/core/wallet.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_calls.h"
#include "game/ride/scene_helpers.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/bike/bike_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

// Ends a ride and moves the player on to what follows. LevelCompleted and LevelFailed each hide
// the minimap, offer an interstitial (skipped when none is ready), clear the level's elements and
// swap the bike for a panel, whose buttons lead to the next level, a restart or the menu. A win
// also pays the wallet and records progress in the saved prefs and in GameConstants, which a later
// restart may set back. Both the reward and the progress are looked up by currentLevel, so the
// payment has to come before the progress step, which can reset that field.
void showInterstitialWhenReady() {
    auto& ads = kits::ads::AdAgent::shared();
    if (ads.isInterstitialReady()) ads.showInterstitial();
}

constexpr int kBikeCount = 15;
constexpr float kRedLightWarningSeconds = 3;

std::string seconds(float s) {
    return engine::format::number(s, "F1") + " s";
}

} // namespace

void GameManger::LevelCompleted() {
    ride::hideMinimap(minimap.get());
    showInterstitialWhenReady();
    ClosePreviousLevelElements();
    show(levelComplete, true);
    isGameStarted = false;
    isWin = true;
    if (engine::Rigidbody* rb = ride::bikeBody(bike.get())) rb->drag = 5;
    // The reward and the progress it pays for are one save: a crash keeps both or neither.
    auto saving = prefs().group();
    m_completedLevel = currentLevel;
    GiveCoin();
    awardStars();
    show(bike, false);

    const int shown = currentMode == 4 ? currentLevel : currentLevel + 1;
    if (levelCompleted) levelCompleted->text = engine::format::number(shown, "00");

    const int n = currentLevel + 1;
    int levelCount = 0;
    if (currentMode >= 0 && currentMode < static_cast<int>(modeInfo.size()))
        levelCount = static_cast<int>(modeInfo[static_cast<std::size_t>(currentMode)].levels.size());
    const bool last = n == levelCount;
    switch (currentMode) {
    case 0:
        if (last) {
            currentLevel = 1;
            GameConstants::currentRuleLevel = 1;
        } else if (n >= prefs().getInt(keys::kRulesLevel)) {
            GameConstants::currentRuleLevel = n;
            prefs().setInt(keys::kRulesLevel, n);
        }
        break;
    case 1:
        if (last) {
            GameConstants::currentStuntLevel = currentLevel;
        } else {
            GameConstants::currentStuntLevel = n;
            if (n >= prefs().getInt(keys::kStuntLevel)) prefs().setInt(keys::kStuntLevel, n);
        }
        break;
    case 2:
        if (last) {
            currentLevel = 1;
            GameConstants::currentStuntLevel = 1;
        } else {
            GameConstants::currentStuntLevel = n;
            // The quick ride's own levels never take the stunt progress back down.
            if (n >= prefs().getInt(keys::kStuntLevel)) prefs().setInt(keys::kStuntLevel, n);
        }
        break;
    case 3:
        prefs().setInt(keys::kCheckPointLvl, n);
        break;
    case 4:
        prefs().setInt(keys::kSpeedCheck, n);
        break;
    default:
        break;
    }
    // Not saved: the store holds the coins, stars and progress as before, and the panel says so.
    if (!saving.commit()) showRewardNotSaved();
}

void GameManger::showRewardNotSaved() {
    earnedCoins = 0;
    if (earnedCoinsTxt) earnedCoinsTxt->text = engine::format::integer(0);
    if (levelStars) levelStars->text = stars::text(stars::saved(currentMode, m_completedLevel));
}

// Replaces earnedCoins rather than adding to it, but credits the wallet on each call, so it must
// run once per win. With rewards 100 and 150, currentLevel 1 sets earnedCoins to 150 and pays 150.
void GameManger::GiveCoin() {
    // A level past the authored reward list pays nothing rather than reading past the list.
    if (currentLevel >= 0 && currentLevel < static_cast<int>(levelReward.size())) {
        earnedCoins = levelReward[static_cast<std::size_t>(currentLevel)];
    } else {
        engine::log::warning("levelReward has no entry for level " + std::to_string(currentLevel));
        earnedCoins = 0;
    }
    engine::log::info("Earned Coins = " + std::to_string(earnedCoins));
    if (earnedCoinsTxt) earnedCoinsTxt->text = engine::format::integer(earnedCoins);
    engine::log::info("Pre Coins" + std::to_string(wallet::balance()));
    wallet::credit(earnedCoins);
    engine::log::info("Post Coins = " + std::to_string(wallet::balance()));
}

// ---- stars ---------------------------------------------------------------------------------

void GameManger::startAttempt() {
    m_attemptStart = -1;
    m_finishedAt = -1;
    m_ruleBroken = false;
    m_redLight = false;
    m_falls = 0;
    const kits::bike::BikeController* bike = selectedBikeController();
    m_crashesAtStart = bike ? bike->crashCount : 0;
    show(redLightWarning, false);
}

void GameManger::NoteFinishLine() {
    if (m_finishedAt < 0) m_finishedAt = engine::time().time;
}

void GameManger::NoteCrash(std::string why) {
    ++m_falls;
    NoteFailure(FailureReason::OffCourse, std::move(why));
}

int GameManger::crashesThisAttempt() const {
    // The falls off the course seen here and the crashes the bike counted since the level opened.
    const kits::bike::BikeController* bike = selectedBikeController();
    return m_falls + (bike ? std::max(bike->crashCount - m_crashesAtStart, 0) : 0);
}

void GameManger::NoteRedLight(const std::string& why) {
    // A traffic school lets the ride go on after a light is run; the level is still finished,
    // without its top stars.
    m_redLight = true;
    engine::log::info("Red light: " + why);
    show(redLightWarning, true);
    cancelInvoke("HideRedLightWarning");
    invoke("HideRedLightWarning", kRedLightWarningSeconds);
}

void GameManger::HideRedLightWarning() {
    show(redLightWarning, false);
}

void GameManger::awardStars() {
    const LevelElements* level = currentLevelElements();
    const float par = level ? level->parTime : 0;
    const float now = engine::time().time;
    const float ridden =
        (m_finishedAt >= 0 ? m_finishedAt : now) - (m_attemptStart >= 0 ? m_attemptStart : now);
    const bool underPar = par > 0 && ridden <= par;
    const bool clean = !m_ruleBroken && crashesThisAttempt() == 0;
    // A light run costs both top stars: the par and the clean ride.
    const int earned = m_redLight ? 1 : 1 + (underPar ? 1 : 0) + (clean ? 1 : 0);

    const int fresh = stars::keepBest(currentMode, currentLevel, earned);
    // Stars above the first pay their bonus once: the first star's reward is the level's own.
    const int firstStarFresh = fresh > 0 && fresh == earned ? 1 : 0;
    const int reward = earnedCoins;
    const long long bonus = static_cast<long long>(fresh - firstStarFresh) * reward * starBonus / 100;
    if (bonus > 0) {
        wallet::credit(static_cast<int>(bonus));
        earnedCoins += static_cast<int>(bonus);
        if (earnedCoinsTxt) earnedCoinsTxt->text = engine::format::integer(earnedCoins);
    }
    engine::log::info("Stars = " + std::to_string(earned) + " in " + seconds(ridden) + ", par " +
                      seconds(par));

    if (levelStars) levelStars->text = stars::text(earned);
    if (starNote) {
        std::string note = seconds(ridden) + " (par " + engine::format::number(par, "0") + " s)";
        if (m_redLight)
            note = "Red light run";
        else if (m_ruleBroken)
            note += ", rule broken";
        else if (crashesThisAttempt() > 0)
            note += ", crashed";
        starNote->text = note;
    }
}

void GameManger::checkLevelContent() const {
    // Every level is judged on its par time and pays its reward; a checkpoint level needs its
    // clock and a speed check its speed. One error per fault, naming the level.
    for (std::size_t m = 0; m < modeInfo.size(); ++m) {
        const ModeInfo& mode = modeInfo[m];
        for (std::size_t n = 0; n < mode.levels.size(); ++n) {
            const LevelElements* level =
                mode.levels[n] ? mode.levels[n]->getComponent<LevelElements>() : nullptr;
            const std::string name = mode.modeName + " level " + std::to_string(n) +
                                     (mode.levels[n] ? " (" + mode.levels[n]->name + ")" : std::string());
            auto fault = [&](const std::string& what) {
                engine::log::error(name + ": " + what + " missing or not positive");
            };
            if (!level) {
                engine::log::error(name + ": no LevelElements");
                continue;
            }
            if (!(level->parTime > 0)) fault("par time");
            if (static_cast<int>(m) == Mode::CheckPoint && !(level->timer > 0)) fault("time limit");
            if (static_cast<int>(m) == Mode::SpeedCheck && !(level->maxSpeed > 0)) fault("speed limit");
            if (n >= levelReward.size() || levelReward[n] <= 0) fault("reward");
        }
    }
}

// Does nothing when no rewarded video is available. No coins are paid here: the callback only
// opens the panel, and Ok_DoubleCoins does the crediting.
void GameManger::CoinsDoubleLevelComplete() {
    auto& ads = kits::ads::AdAgent::shared();
    if (!ads.isRewardedVideoAvailable()) return;
    GameConstants::rewardType = RewardType::coins;
    // The video watched to its end brings up the double-coins panel, whose button pays; one closed
    // early pays nothing.
    engine::Ref<GameManger> self(this);
    ads.showRewardedVideo([self] {
        if (self) show(self->double_Coins_Panel, true);
    });
    ads.loadRewardedVideo();
}

void GameManger::Ok_DoubleCoins() {
    show(double_Coins_Panel, false);
    int reward = 0;
    if (currentLevel >= 0 && currentLevel < static_cast<int>(levelReward.size()))
        reward = levelReward[static_cast<std::size_t>(currentLevel)];
    // GiveCoin has already paid earnedCoins, so the text shows the sum while the wallet gets only
    // the second part. With 200 earned and a reward of 200, the panel reads 400 and the wallet
    // grows by another 200.
    if (earnedCoinsTxt)
        earnedCoinsTxt->text = engine::format::integer(static_cast<long long>(earnedCoins) + reward);
    wallet::credit(reward);
}

std::string GameManger::failureHeadline(std::optional<FailureReason> reason) {
    if (!reason) return "The level is lost.";
    switch (*reason) {
    case FailureReason::Crashed:
        return "You crashed!";
    case FailureReason::OffCourse:
        return "You fell off the course!";
    case FailureReason::OutOfTime:
        return "Out of time!";
    case FailureReason::TooSlow:
        return "Too slow!";
    case FailureReason::RuleBroken:
        return "You broke a traffic rule!";
    }
    return {};
}

void GameManger::LevelFailed() {
    ride::hideMinimap(minimap.get());
    showInterstitialWhenReady();
    isGameStarted = false;
    m_finishedAt = -1; // a respawn rides on to the finish line again
    ClosePreviousLevelElements();
    // A failure nobody explained (a binding by name) leaves the line empty rather than stale.
    if (levelFailHeadline) levelFailHeadline->text = failureHeadline(m_failureReason);
    if (levelFailReason) levelFailReason->text = m_failure;
    m_failure.clear();
    m_failureReason.reset();
    show(levelFailPanel, true);
    show(bike, false);
}

void GameManger::Next() {
    engine::log::info("Current Level=>" + std::to_string(prefs().getInt(keys::kSelectedLevel)));
    // Free ride goes back to the city; a mode of levels opens the one after, and after its last
    // goes back to the menu.
    if (GameConstants::freemode == 0) {
        const int next = m_completedLevel + 1;
        const bool quickRide = currentMode == Mode::Third;
        if (next >= levelCount(currentMode)) {
            if (quickRide) GameConstants::quickRideLevel = 0;
            world().loadScene("MainMenu");
            return;
        }
        if (quickRide)
            GameConstants::quickRideLevel = next;
        else
            prefs().setInt(keys::kSelectedLevel, next);
    }
    show(levelComplete, false);
    ClosePreviousLevelElements();
    applySetUp();
}

void GameManger::ReStartButtonClick() {
    engine::time().timeScale = 1;
    // A win may already have moved these two on to the following level. Finishing rule level 2
    // sets currentRuleLevel to 3, and restarting puts it back to 2 before the scene reloads.
    if (isWin) {
        GameConstants::currentRuleLevel = currentLevel;
        GameConstants::currentStuntLevel = currentLevel;
    }
    kits::analytics::AnalyticsAgent::shared().logEvent("Current Level " + std::to_string(currentLevel) +
                                                       "is Restarted");
    ClosePreviousLevelElements();
    world().loadScene("GamePlayFinal");
}

void GameManger::Main_Menu() {
    // Volume and time scale belong to the engine, not to the scene, so they are put back to 1
    // before the menu loads.
    engine::AudioListener::setVolume(1);
    engine::time().timeScale = 1;
    ride::buttonClick();
    world().loadScene("MainMenu");
}

void GameManger::ReSpawnAtCheckPoint() {
    auto* player = bike ? bike->getComponent<PlayerController>() : nullptr;
    engine::log::info(std::to_string(player ? player->count : 0) + "counter");
    if (LevelElements* level = currentLevelElements(); level && bike) {
        if (level->RespawnPoint) copyPose(*bike, *level->RespawnPoint);
        if (level->respawningPoints.size() == 1 && level->respawningPoints.front())
            copyPose(*bike, *level->respawningPoints.front());
    }
    // In the open city (no level open) a reset is a fresh spot, and the objective panel says
    // what free ride is; a level opened from a zone respawns on its own course.
    if (GameConstants::freemode == 1 && !isGameStarted) {
        SpawnAtRandomPosition();
        if (levelObjectiveText) levelObjectiveText->text = freeRideObjective;
        if (level_icon) {
            level_icon->sprite = freeRideIcon;
            level_icon->object().setActive(true);
        }
    }
    freezeSelectedBike();
}

engine::Sequence GameManger::CheckUnlockNewBike() {
    co_await engine::WaitSeconds{2};
    for (int b = 0; b < kBikeCount; ++b) {
        if (prefs().getInt(key(keys::kCar, b)) != 0) continue;
        engine::log::info("Car Number which is unlocked = " + std::to_string(b));
        show(TimeManager, true);
        show(TimmerForNewBike, true);
        co_return;
    }
}

void GameManger::ShowUnlockBikeButton() {
    engine::log::info("Calls");
    show(TimmerButton, false);
    show(UnlockBikeButton, true);
}

} // namespace game
