// The ride controller's verdict at an objective zone: the traffic rule of each rules level, and
// the speed test at the finish of a speed-check level.
#include "game/ride/game_manger.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/player_controller.h"
#include "kits/analytics/analytics_agent.h"

#include <string>

namespace game {

namespace {

constexpr float kSlowZoneSpeed = 8;   // scene units per second
constexpr float kSpeedLimit = 60;     // the bike kit's speed units
constexpr float kRuleBrakingDrag = 4; // slows a bike that broke the rule

} // namespace

void GameManger::CheckIfClearedObj() {
    kits::analytics::AnalyticsAgent::shared().logEvent("Rules Follow Level " + std::to_string(currentLevel) +
                                                       " Failed");
    auto* controller = bike ? bike->getComponent<kits::bike::BikeController>() : nullptr;
    engine::Rigidbody* body = controller ? controller->rigidbody() : nullptr;
    if (!body && bike) body = bike->getComponent<engine::Rigidbody>();

    if (currentMode == 0) {
        bool broken = false;
        switch (currentLevel) {
        case 1:
        case 2: {
            auto* player = bike ? bike->getComponent<PlayerController>() : nullptr;
            broken = !(player && player->leftBlinker && player->leftBlinker->activeInHierarchy());
            break;
        }
        case 3:
        case 4:
            broken = body && engine::length(body->velocity()) > kSlowZoneSpeed;
            break;
        case 6:
            broken = controller && controller->speed > kSpeedLimit;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            broken = true;
            break;
        default:
            break;
        }
        if (broken) {
            if (rulesNotFollowedPanel) rulesNotFollowedPanel->setActive(true);
            if (body) body->drag = kRuleBrakingDrag;
        }
        return;
    }

    if (currentMode == 4) {
        float maxSpeed = 0;
        if (modeInfo.size() > 4) {
            const auto& levels = modeInfo[4].levels;
            if (currentLevel >= 0 && currentLevel < static_cast<int>(levels.size()) &&
                levels[static_cast<std::size_t>(currentLevel)])
                if (auto* level =
                        levels[static_cast<std::size_t>(currentLevel)]->getComponent<LevelElements>())
                    maxSpeed = level->maxSpeed;
        }
        if (controller && controller->speed >= maxSpeed)
            invoke("LevelCompleted", 1);
        else
            LevelFailed();
    }
}

} // namespace game
