// The tutorial's steps. It teaches on buttons of its own rather than on the pedals: a button
// that is not interactable takes no touch and no key, and the pedals must all work afterwards.
#include "game/ride/tutorial.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/controls.h"
#include "game/ride/ride_outcome.h"

namespace game {

void Tutorial::teach(const engine::Ref<engine::SceneObject>& button,
                     const engine::Ref<engine::SceneObject>& next) {
    if (button) {
        if (button->childCount() > 0) button->child(0)->setActive(false);
        if (auto* b = button->getComponent<engine::Button>()) b->interactable = false;
    }
    if (next) next->setActive(true);
}

void Tutorial::BrakeBtnPressed() {
    teach(brake, race);
}

void Tutorial::RaceBtnPressed() {
    teach(race, right);
}

void Tutorial::RightBtnPressed() {
    teach(right, left);
}

void Tutorial::LeftPressed() {
    teach(left, mskPanel);
    finished = true;
    object().setActive(false);
    ride::showRidingControls();
}

void Tutorial::describe(engine::TypeBuilder<Tutorial>& t) {
    t.field("race", &Tutorial::race)
        .field("brake", &Tutorial::brake)
        .field("right", &Tutorial::right)
        .field("left", &Tutorial::left)
        .field("mskPanel", &Tutorial::mskPanel)
        .field("finished", &Tutorial::finished);
    t.op("BrakeBtnPressed", &Tutorial::BrakeBtnPressed)
        .op("RaceBtnPressed", &Tutorial::RaceBtnPressed)
        .op("RightBtnPressed", &Tutorial::RightBtnPressed)
        .op("LeftPressed", &Tutorial::LeftPressed);
}

} // namespace game
