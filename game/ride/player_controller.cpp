// The bike's reactions to the zones of a level, by the zone's tag: the finish freezes the bike and
// completes (or judges) the level, checkpoints open one after another, "Ground" ends the ride.
#include "game/ride/player_controller.h"
#include "game/ride/scene_helpers.h"

#include "engine/core/haptics.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_constants.h"
#include "game/ride/ride_calls.h"
#include "game/ride/ride_outcome.h"
#include "kits/bike/bike_controller.h"

#include <optional>
#include <string>

namespace game {

namespace {
// Seconds a fall into a pit is shown before the level is failed.
constexpr float kFallShownSeconds = 1.2f;
// A crash is felt in the hand, where the device can buzz.
constexpr int kCrashBuzzMs = 120;
} // namespace

// The finish branch of onTriggerEnter() schedules this by its name as text, so the method, that
// text and the entry in describe() must change together.
void PlayerController::GameManagerLevelCompletedFunc() {
    ride::levelCompleted();
}

void PlayerController::FellOffTheCourse() {
    ride::levelFailed();
}

void PlayerController::onStart() {
    if (leftBlinker) leftBlinker->setActive(false);
    if (rightBlinker) rightBlinker->setActive(false);
}

void PlayerController::onTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.object().tag;

    if (tag == "Finish") {
        // The finish box goes off at once, so rolling back into it cannot schedule a second
        // completion.
        if (auto* box = other.object().getComponent<engine::BoxCollider>()) box->setEnabled(false);
        // The finish is noted before the objective check or the completion below.
        ride::noteFinishLine();
        if (engine::Rigidbody* rb = ride::bikeBody(&object())) rb->drag = 5;
        if (const std::optional<int> mode = ride::currentMode()) {
            engine::log::info("Current Mode Value = " + std::to_string(*mode));
            // Mode 4 is judged on the spot. Modes up to 3 count as won after one second, with the
            // parked sound meanwhile. A higher mode gets neither, yet the bike is still frozen
            // below.
            if (*mode == 4) {
                ride::checkObjective();
            } else if (*mode <= 3) {
                invoke("GameManagerLevelCompletedFunc", 1);
                ride::playAudioClip(AudioClp::Parked);
            }
            if (kits::bike::BikeController* controller = ride::selectedBikeController()) {
                // A kinematic body no longer answers to forces, which holds the bike where it
                // finished. Control is taken away and the last steering and throttle values are
                // cleared so that they don't linger in the controller.
                if (engine::Rigidbody* rb = controller->rigidbody()) rb->isKinematic = true;
                controller->activeControl = false;
                controller->steering = 0;
                controller->acceleration = 0;
            }
        }
    }
    if (tag == "CheckPoint") {
        // After the increment, count is the index of the next checkpoint. With three checkpoints,
        // the first pass gives 1 and opens entry 1, and the third gives 3, which is past the list,
        // so nothing opens. Entry 0 is never opened here.
        count += 1;
        engine::log::info(std::to_string(count) + "count");
        // A passed checkpoint is switched off so that it cannot be counted again.
        other.object().setActive(false);
        if (LevelElements* level = ride::currentLevelElements())
            if (count < static_cast<int>(level->checkPoints.size()))
                if (const auto& next = level->checkPoints[static_cast<std::size_t>(count)])
                    next->setActive(true);
    }
    if (tag == "NoGravity") {
        // Gravity stays off until onTriggerExit() sees the bike leave a zone with the same tag.
        if (engine::Rigidbody* rb = ride::bikeBody(&object())) rb->useGravity = false;
    }
    if (tag == "Ground") {
        // The fall is seen before the failed panel hides the bike.
        if (GameConstants::freemode == 0 && ride::currentMode() && !isInvoking("FellOffTheCourse")) {
            engine::haptics::vibrate(kCrashBuzzMs);
            // The crash is noted before the delayed failure, which then finds its reason already
            // set.
            ride::noteCrash("The bike fell off the course");
            invoke("FellOffTheCourse", kFallShownSeconds);
        }
    }
    if (tag == "objective") {
        // Unlike the finish, this zone runs the check without stopping the bike or switching
        // itself off here.
        ride::checkObjective();
    }
}

void PlayerController::onTriggerExit(engine::Collider& other) {
    if (other.object().tag != "NoGravity") return;
    // Gravity comes back on the first exit, even if the bike is still inside another zone of this
    // kind.
    if (engine::Rigidbody* rb = ride::bikeBody(&object())) rb->useGravity = true;
}

void PlayerController::describe(engine::TypeBuilder<PlayerController>& t) {
    t.field("count", &PlayerController::count)
        .field("leftBlinker", &PlayerController::leftBlinker)
        .field("rightBlinker", &PlayerController::rightBlinker)
        .field("HaveRearIntegators", &PlayerController::HaveRearIntegators)
        .field("haveFrontIntegators", &PlayerController::haveFrontIntegators)
        .field("FrontleftBlinker", &PlayerController::FrontleftBlinker)
        .field("FrontRightBlinker", &PlayerController::FrontRightBlinker)
        .field("needle", &PlayerController::needle)
        .op("GameManagerLevelCompletedFunc", &PlayerController::GameManagerLevelCompletedFunc)
        .op("FellOffTheCourse", &PlayerController::FellOffTheCourse);
}

} // namespace game
