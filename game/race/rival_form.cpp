// Each rival's pace for the race, set once before the start: the difficulty's share times the
// rival's form, drawn in rider order from the seeded random.
#include "game/race/rival_form.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "game/core/race_difficulty.h"
#include "kits/vehicle/waypoint_driver.h"

namespace game {

namespace {
constexpr int kFormSteps = 1000;

void placeOnSlot(engine::SceneObject& rider, engine::Vec3 slot) {
    rider.setPosition(slot);
    if (auto* body = rider.getComponent<engine::Rigidbody>()) body->movePosition(slot);
}
} // namespace

void RivalForm::onCreate() {
    const auto drivers = object().getComponentsInChildren<kits::vehicle::WaypointDriver>(true);
    // The grid is drawn for every race: on equal bikes the rider in front is hard to pass.
    std::vector<engine::Vec3> slots;
    for (auto* driver : drivers)
        slots.push_back(driver->object().position());
    for (std::size_t k = slots.size(); k > 1; --k)
        std::swap(slots[k - 1],
                  slots[static_cast<std::size_t>(engine::random::range(0, static_cast<int>(k)))]);
    for (std::size_t k = 0; k < drivers.size(); ++k)
        placeOnSlot(drivers[k]->object(), slots[k]);
    difficulty = race::savedDifficulty();
    const float pace = difficulty < static_cast<int>(paceByDifficulty.size())
                           ? paceByDifficulty[static_cast<std::size_t>(difficulty)]
                           : 1.0f;
    form.clear();
    for (auto* driver : drivers) {
        const float draw =
            static_cast<float>(engine::random::range(-kFormSteps, kFormSteps + 1)) / kFormSteps;
        form.push_back(1.0f + formSpread * draw);
        // Pace is the straights and the bends alike: the speed a bend allows grows with the root
        // of the sideways grip and of the share of the steering it dares (whichever holds the
        // bike there), so both take the square of the share.
        const float share = pace * form.back();
        driver->topSpeedShare *= share;
        driver->cornerGrip *= share * share;
        driver->cornerGripShare *= share * share;
        driver->steeringShare *= share * share;
    }
}

void RivalForm::describe(engine::TypeBuilder<RivalForm>& t) {
    t.field("paceByDifficulty", &RivalForm::paceByDifficulty)
        .field("formSpread", &RivalForm::formSpread)
        .field("difficulty", &RivalForm::difficulty)
        .field("form", &RivalForm::form);
}

} // namespace game
