// The ride controller's verdict at an objective zone: the traffic rule of each rules level, and
// the speed test at the finish of a speed-check level.
#include "game/ride/game_manger.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/player_controller.h"
#include "kits/analytics/analytics_agent.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

// Compared with the body's velocity. For the panel it is multiplied by 3.6: 8 becomes 28.8 km/h,
// shown as 28.
constexpr float kSlowZoneSpeed = 8;   // scene units per second
// Compared with BikeController::speed directly and shown as km/h without conversion, unlike
// kSlowZoneSpeed.
constexpr float kSpeedLimit = 60;     // the bike kit's speed units
constexpr float kRuleBrakingDrag = 4; // slows a bike that broke the rule
constexpr float kKmhPerMetrePerSecond = 3.6f;

// Speeds on the panels are whole km/h as the speedometer rounds them, kept on the right side of
// the limit so a line never reads "60 km/h in a 60 km/h zone".
int wholeKmh(float kmh) {
    return static_cast<int>(std::lround(kmh));
}
std::string kmh(int value) {
    return std::to_string(value) + " km/h";
}
// Rounds the limit down and lifts the measured speed to at least one above it. With a limit of 60,
// a speed of 60.3 rounds to 60 and is shown as 61.
std::string overLimit(float measured, float limit) {
    const int shownLimit = static_cast<int>(std::floor(limit));
    return kmh(std::max(wholeKmh(measured), shownLimit + 1)) + " in a " + kmh(shownLimit);
}
// The mirror of overLimit: the target is rounded up and the measured speed held at least one below
// it. With a target of 60, 59.7 rounds to 60 and is shown as 59.
std::string underTarget(float measured, float target) {
    const int shownTarget = static_cast<int>(std::ceil(target));
    return kmh(std::min(wholeKmh(measured), shownTarget - 1)) + " at the speed trap, " + kmh(shownTarget) +
           " needed";
}

// A lamp that is not set counts as off, and so does one under an inactive parent.
bool lit(const engine::Ref<engine::SceneObject>& lamp) {
    return lamp && lamp->activeInHierarchy();
}

} // namespace

void GameManger::ShowBrokenRule(const std::string& why) {
    // Set before the panel is touched, so the breach is recorded even when the text or panel is
    // not set.
    m_ruleBroken = true;
    if (rulesNotFollowedReason) rulesNotFollowedReason->text = why;
    if (rulesNotFollowedPanel) rulesNotFollowedPanel->setActive(true);
}

void GameManger::CheckIfClearedObj() {
    kits::analytics::AnalyticsAgent::shared().logEvent("Rules Follow Level " + std::to_string(currentLevel) +
                                                       " Failed");
    auto* controller = bike ? bike->getComponent<kits::bike::BikeController>() : nullptr;
    engine::Rigidbody* body = controller ? controller->rigidbody() : nullptr;
    // Falls back to the object's own body when there is no controller or it has none; with no
    // bike, body stays null.
    if (!body && bike) body = bike->getComponent<engine::Rigidbody>();

    if (currentMode == 0) {
        bool broken = false;
        std::string why;
        switch (currentLevel) {
        case 1:
        case 2: {
            auto* player = bike ? bike->getComponent<PlayerController>() : nullptr;
            // A bike without a PlayerController breaks the rule. The left lamp alone decides; the
            // right one only picks the wording below.
            broken = !(player && lit(player->leftBlinker));
            why = player && lit(player->rightBlinker) ? "Right indicator on for a left turn"
                                                      : "No indicator on for a left turn";
            break;
        }
        case 3:
        case 4: {
            const float speed = body ? engine::length(body->velocity()) : 0.0f;
            // Exactly 8 still passes, and without a body there is nothing to judge, so the rule
            // holds.
            broken = body && speed > kSlowZoneSpeed;
            why = overLimit(speed * kKmhPerMetrePerSecond, kSlowZoneSpeed * kKmhPerMetrePerSecond) +
                  " school zone";
            break;
        }
        case 6:
            broken = controller && controller->speed > kSpeedLimit;
            if (controller) why = overLimit(controller->speed, kSpeedLimit) + " zone";
            break;
        // On these levels, reaching the zone is itself the breach; nothing is measured.
        case 7:
        case 8:
        case 9:
        case 10:
            broken = true;
            why = "No entry";
            break;
        default:
            break;
        }
        if (broken) {
            ShowBrokenRule(why);
            if (body) body->drag = kRuleBrakingDrag;
        }
        // Mode 0 ends here, with the panel and drag as its only outcome; LevelCompleted and
        // LevelFailed belong to the mode 4 branch.
        return;
    }

    if (currentMode == 4) {
        // Stays 0 when the mode, the level or its LevelElements is missing; any speed from 0 up
        // then passes.
        float maxSpeed = 0;
        if (modeInfo.size() > 4) {
            const auto& levels = modeInfo[4].levels;
            if (currentLevel >= 0 && currentLevel < static_cast<int>(levels.size()) &&
                levels[static_cast<std::size_t>(currentLevel)])
                if (auto* level =
                        levels[static_cast<std::size_t>(currentLevel)]->getComponent<LevelElements>())
                    maxSpeed = level->maxSpeed;
        }
        // Here maxSpeed is the speed to reach, not a cap: equalling it passes. Without a
        // controller the test fails.
        if (controller && controller->speed >= maxSpeed) {
            invoke("LevelCompleted", 1);
        } else {
            // The reason is noted first, so it is already in place when LevelFailed runs.
            NoteFailure(FailureReason::TooSlow,
                        "Too slow: " + underTarget(controller ? controller->speed : 0.0f, maxSpeed));
            LevelFailed();
        }
    }
}

} // namespace game
