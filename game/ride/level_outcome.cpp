// The ride controller's outcomes: completing or failing a level, paying its coin reward and the
// doubled reward, recording progress per mode, the panel buttons (next, restart, main menu), the
// respawn, and the check at every ride start for a bike still to be given away.
#include "game/ride/game_manger.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_calls.h"
#include "game/ride/scene_helpers.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"

#include <string>

namespace game {

namespace {

void showInterstitialWhenReady() {
    auto& ads = kits::ads::AdAgent::shared();
    if (ads.isInterstitialReady()) ads.showInterstitial();
}

constexpr int kBikeCount = 15;
constexpr int kLastLevelBeforeMenu = 9;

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
    GiveCoin();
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
        } else if (n >= prefs().getInt("RulesLevel")) {
            GameConstants::currentRuleLevel = n;
            prefs().setInt("RulesLevel", n);
        }
        break;
    case 1:
        if (last) {
            GameConstants::currentStuntLevel = currentLevel;
        } else {
            GameConstants::currentStuntLevel = n;
            if (n >= prefs().getInt("StuntLevel")) prefs().setInt("StuntLevel", n);
        }
        break;
    case 2:
        if (last) {
            currentLevel = 1;
            GameConstants::currentStuntLevel = 1;
        } else {
            GameConstants::currentStuntLevel = n;
            prefs().setInt("StuntLevel", n);
        }
        break;
    case 3:
        prefs().setInt("CheckPointLvl", n);
        break;
    case 4:
        prefs().setInt("SpeedCheck", n);
        break;
    default:
        break;
    }
}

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
    if (earnedCoinsTxt)
        earnedCoinsTxt->text = engine::format::integer(static_cast<long long>(earnedCoins) + reward);
    wallet::credit(reward);
}

void GameManger::LevelFailed() {
    ride::hideMinimap(minimap.get());
    showInterstitialWhenReady();
    isGameStarted = false;
    ClosePreviousLevelElements();
    // A failure nobody explained (a binding by name) leaves the line empty rather than stale.
    if (levelFailReason) levelFailReason->text = m_failure;
    m_failure.clear();
    show(levelFailPanel, true);
    show(bike, false);
}

void GameManger::Next() {
    const int selected = prefs().getInt("SelectedLevel");
    engine::log::info("Current Level=>" + std::to_string(selected));
    if (selected == kLastLevelBeforeMenu) {
        world().loadScene("MainMenu");
        return;
    }
    prefs().setInt("SelectedLevel", selected + 1);
    show(levelComplete, false);
    ClosePreviousLevelElements();
    applySetUp();
}

void GameManger::ReStartButtonClick() {
    engine::time().timeScale = 1;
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
    if (GameConstants::freemode == 1) SpawnAtRandomPosition();
    freezeSelectedBike();
}

engine::Sequence GameManger::CheckUnlockNewBike() {
    co_await engine::WaitSeconds{2};
    for (int b = 0; b < kBikeCount; ++b) {
        if (prefs().getInt(key("Car", b)) != 0) continue;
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
