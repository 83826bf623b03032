/*
 * Passes calls from the rest of the riding scene on to the one live ride controller and answers
 * questions about the ride from its state. Each function looks the controller up anew through its
 * shared instance and keeps nothing between calls, so a scene change leaves no stale pointer here.
 * Without a controller, actions do nothing and queries return null, false or an empty value. Most
 * calls are plain forwards, while the time-out and the mode offer also set controller fields in a
 * fixed order. The field traits at the end let scenes refer to the controller where its type is
 * only declared.
 */
#include "game/ride/ride_outcome.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scene_objects.h"
#include "game/ride/game_manger.h"
#include "game/ride/scene_helpers.h"

namespace game::ride {

namespace {

// The live ride controller of the scene; null without a ride.
GameManger* controller() {
    return GameManger::instance.get();
}

// A bike without a body, or no bike at all, is passed over.
void setBikeDrag(GameManger& r, float drag) {
    if (engine::Rigidbody* body = bikeBody(r.bike.get())) body->drag = drag;
}

} // namespace

void levelCompleted() {
    if (GameManger* r = controller()) r->LevelCompleted();
}

void levelFailed() {
    if (GameManger* r = controller()) r->LevelFailed();
}

void noteFailure(FailureReason reason, std::string why) {
    if (GameManger* r = controller()) r->NoteFailure(reason, std::move(why));
}

void checkObjective() {
    if (GameManger* r = controller()) r->CheckIfClearedObj();
}

void showBrokenRule(const std::string& why) {
    if (GameManger* r = controller()) r->ShowBrokenRule(why);
}

void noteRedLight(const std::string& why) {
    if (GameManger* r = controller()) r->NoteRedLight(why);
}

void noteCrash(std::string why) {
    if (GameManger* r = controller()) r->NoteCrash(std::move(why));
}

void noteFinishLine() {
    if (GameManger* r = controller()) r->NoteFinishLine();
}

void showRidingControls() {
    if (GameManger* r = controller()) r->ShowRidingControls();
}

void timeRanOut(std::string why) {
    GameManger* r = controller();
    // A ride already marked as over is left alone, so a clock that runs out after that cannot turn
    // a finished level into a lost one.
    if (!r || r->isGameCompleted) return;
    // The mark comes before the failure, so rideUnderWay() is already false while the level is
    // being failed. The reason must also be noted before LevelFailed(), which uses the one noted
    // last.
    r->isGameCompleted = true;
    r->NoteFailure(FailureReason::OutOfTime, std::move(why));
    r->LevelFailed();
}

void showUnlockBikeButton() {
    if (GameManger* r = controller()) r->ShowUnlockBikeButton();
}

void openModeOffer(int mode) {
    GameManger* r = controller();
    if (!r) return;
    // The panel is filled before it is shown, so the rider does not see the previous offer. The
    // mode is then stored in triggeredMode, and the drag of 4 slows the bike while the offer is
    // open.
    r->OpenModeInfo(mode);
    show(r->modeSelection, true);
    r->triggeredMode = mode;
    setBikeDrag(*r, 4.0f);
}

void closeModeOffer() {
    GameManger* r = controller();
    if (!r) return;
    show(r->modeSelection, false);
    // The drag is set to 0 outright, not to the value it had before the offer opened. The stored
    // triggeredMode is left as it was.
    setBikeDrag(*r, 0.0f);
}

// The optional keeps a missing ride apart from a mode whose number is 0.
std::optional<int> currentMode() {
    const GameManger* r = controller();
    return r ? std::optional<int>(r->currentMode) : std::nullopt;
}

std::optional<int> currentLevel() {
    const GameManger* r = controller();
    return r ? std::optional<int>(r->currentLevel) : std::nullopt;
}

LevelElements* currentLevelElements() {
    const GameManger* r = controller();
    return r ? r->currentLevelElements() : nullptr;
}

LevelElements* levelElements(int mode, int level) {
    const GameManger* r = controller();
    // Null comes back in three cases: no ride, no root for that mode and level, or a root without
    // the LevelElements component.
    engine::SceneObject* root = r ? r->levelRoot(mode, level) : nullptr;
    return root ? root->getComponent<LevelElements>() : nullptr;
}

bool rideUnderWay() {
    const GameManger* r = controller();
    // The start alone is not enough, since isGameStarted may still be set once the ride is over.
    return r && r->isGameStarted && !r->isGameCompleted;
}

engine::SceneObject* riddenBike() {
    const GameManger* r = controller();
    return r ? r->bike.get() : nullptr;
}

// Empty slots are kept as null, so a position in the result is the same position in carSelection.
// Callers must expect null entries.
std::vector<engine::SceneObject*> bikeLineUp() {
    std::vector<engine::SceneObject*> bikes;
    if (const GameManger* r = controller())
        for (const engine::Ref<engine::SceneObject>& bike : r->carSelection)
            bikes.push_back(bike.get());
    return bikes;
}

engine::SceneObject* selectedBike() {
    const GameManger* r = controller();
    if (!r || r->carSelection.empty()) return nullptr;
    // Only the empty line-up is handled here. The index must lie within carSelection, and the slot
    // itself may still be null.
    return r->carSelection[static_cast<std::size_t>(r->selectedBikeIndex())].get();
}

kits::bike::BikeController* selectedBikeController() {
    const GameManger* r = controller();
    return r ? r->selectedBikeController() : nullptr;
}

} // namespace game::ride

// These definitions need the controller's full type, which this file includes and the header only
// declares.
void engine::FieldTraits<engine::Ref<game::GameManger>>::read(engine::Ref<game::GameManger>& out,
                                                              const engine::FieldSource& s) {
    engine::readComponentRef(out, s);
}

void engine::FieldTraits<engine::Ref<game::GameManger>>::copy(const engine::Ref<game::GameManger>& from,
                                                              engine::Ref<game::GameManger>& to,
                                                              const engine::RefRemap& remap) {
    engine::copyComponentRef(from, to, remap);
}

std::optional<engine::Scalar>
engine::FieldTraits<engine::Ref<game::GameManger>>::get(const engine::Ref<game::GameManger>& v) {
    // The reference is given out as the path of the object it points to, not as a pointer.
    return engine::Scalar(engine::referencePath(v.get()));
}
