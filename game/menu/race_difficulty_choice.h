// The race's difficulty on the bike screen: EASY, NORMAL, HARD, shown only when the bike screen
// was opened for the race, the saved choice marked.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

/// On an always-active object of the bike screen, so it wakes with the screen.
class RaceDifficultyChoice : public engine::Component {
public:
    /// The row of buttons: shown for the race only.
    engine::Ref<engine::SceneObject> row;
    /// One mark per difficulty, EASY first: the saved one is shown.
    std::vector<engine::Ref<engine::SceneObject>> marks;

    /// The buttons' handler: saves the difficulty and marks it.
    void ChooseDifficulty(int difficulty);

    void onEnable() override;

    static void describe(engine::TypeBuilder<RaceDifficultyChoice>& t);

private:
    void markSaved();
};

} // namespace game
