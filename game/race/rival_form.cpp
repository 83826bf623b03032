// Each rival's pace for the race, set once before the start: the difficulty's share times the
// rival's form, drawn in rider order from the seeded random.
#include "game/race/rival_form.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "game/core/race_difficulty.h"
#include "kits/vehicle/waypoint_driver.h"

namespace game {

namespace {
constexpr int kFormSteps = 1000;
} // namespace

void RivalForm::onCreate() {
    difficulty = race::savedDifficulty();
    const float pace = difficulty < static_cast<int>(paceByDifficulty.size())
                           ? paceByDifficulty[static_cast<std::size_t>(difficulty)]
                           : 1.0f;
    form.clear();
    for (auto* driver : object().getComponentsInChildren<kits::vehicle::WaypointDriver>(true)) {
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
