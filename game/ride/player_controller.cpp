// The bike's reactions to the zones of a level, by the zone's tag: the finish freezes the bike and
// completes (or judges) the level, checkpoints open one after another, "Ground" ends the ride.
#include "game/ride/player_controller.h"
#include "game/ride/scene_helpers.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/ride/game_manger.h"
#include "game/ride/ride_calls.h"

#include <string>

namespace game {

void PlayerController::GameManagerLevelCompletedFunc() {
    if (GameManger* manager = GameManger::instance.get()) manager->LevelCompleted();
}

void PlayerController::onStart() {
    if (leftBlinker) leftBlinker->setActive(false);
    if (rightBlinker) rightBlinker->setActive(false);
}

void PlayerController::onTriggerEnter(engine::Collider& other) {
    GameManger* manager = GameManger::instance.get();
    const std::string& tag = other.object().tag;

    if (tag == "Finish") {
        if (auto* box = other.object().getComponent<engine::BoxCollider>()) box->setEnabled(false);
        if (manager) manager->NoteFinishLine();
        if (engine::Rigidbody* rb = ride::bikeBody(&object())) rb->drag = 5;
        if (manager) {
            engine::log::info("Current Mode Value = " + std::to_string(manager->currentMode));
            if (manager->currentMode == 4) {
                manager->CheckIfClearedObj();
            } else if (manager->currentMode <= 3) {
                invoke("GameManagerLevelCompletedFunc", 1);
                ride::playAudioClip(AudioClp::Parked);
            }
            if (kits::bike::BikeController* controller = manager->selectedBikeController()) {
                if (engine::Rigidbody* rb = controller->rigidbody()) rb->isKinematic = true;
                controller->activeControl = false;
                controller->steering = 0;
                controller->acceleration = 0;
            }
        }
    }
    if (tag == "CheckPoint") {
        count += 1;
        engine::log::info(std::to_string(count) + "count");
        other.object().setActive(false);
        if (LevelElements* level = manager ? manager->currentLevelElements() : nullptr)
            if (count < static_cast<int>(level->checkPoints.size()))
                if (const auto& next = level->checkPoints[static_cast<std::size_t>(count)])
                    next->setActive(true);
    }
    if (tag == "NoGravity") {
        if (engine::Rigidbody* rb = ride::bikeBody(&object())) rb->useGravity = false;
    }
    if (tag == "Ground") {
        if (GameConstants::freemode == 0 && manager) {
            manager->NoteCrash("Crashed: the bike fell off the course");
            manager->LevelFailed();
        }
    }
    if (tag == "objective") {
        if (manager) manager->CheckIfClearedObj();
    }
}

void PlayerController::onTriggerExit(engine::Collider& other) {
    if (other.object().tag != "NoGravity") return;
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
        .op("GameManagerLevelCompletedFunc", &PlayerController::GameManagerLevelCompletedFunc);
}

} // namespace game
