#include "game/ride/ride_outcome.h"

#include "game/ride/game_manger.h"

namespace game::ride {

namespace {

GameManger* ride() {
    return GameManger::instance.get();
}

} // namespace

void levelCompleted() {
    if (GameManger* r = ride()) r->LevelCompleted();
}

void levelFailed() {
    if (GameManger* r = ride()) r->LevelFailed();
}

void noteFailure(FailureReason reason, std::string why) {
    if (GameManger* r = ride()) r->NoteFailure(reason, std::move(why));
}

void checkObjective() {
    if (GameManger* r = ride()) r->CheckIfClearedObj();
}

void showBrokenRule(const std::string& why) {
    if (GameManger* r = ride()) r->ShowBrokenRule(why);
}

void noteRedLight(const std::string& why) {
    if (GameManger* r = ride()) r->NoteRedLight(why);
}

void noteCrash(std::string why) {
    if (GameManger* r = ride()) r->NoteCrash(std::move(why));
}

void noteFinishLine() {
    if (GameManger* r = ride()) r->NoteFinishLine();
}

void showRidingControls() {
    if (GameManger* r = ride()) r->ShowRidingControls();
}

std::optional<int> currentMode() {
    const GameManger* r = ride();
    return r ? std::optional<int>(r->currentMode) : std::nullopt;
}

LevelElements* currentLevelElements() {
    const GameManger* r = ride();
    return r ? r->currentLevelElements() : nullptr;
}

engine::SceneObject* selectedBike() {
    const GameManger* r = ride();
    if (!r || r->carSelection.empty()) return nullptr;
    return r->carSelection[static_cast<std::size_t>(r->selectedBikeIndex())].get();
}

kits::bike::BikeController* selectedBikeController() {
    const GameManger* r = ride();
    return r ? r->selectedBikeController() : nullptr;
}

} // namespace game::ride
