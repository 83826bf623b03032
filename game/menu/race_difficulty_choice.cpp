// The difficulty row of the bike screen. The menu tells the race from the other modes by the scene
// its loading bar will open.
#include "game/menu/race_difficulty_choice.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/race_difficulty.h"
#include "game/core/scene_objects.h"
#include "game/menu/main_manue.h"

#include <string>

namespace game {

void RaceDifficultyChoice::onEnable() {
    const MainManue* menu = MainManue::instance.get();
    show(row, menu && menu->racing());
    markSaved();
}

void RaceDifficultyChoice::ChooseDifficulty(int difficulty) {
    race::saveDifficulty(difficulty);
    markSaved();
}

void RaceDifficultyChoice::markSaved() {
    const int saved = race::savedDifficulty();
    for (std::size_t k = 0; k < marks.size(); ++k)
        show(marks[k], static_cast<int>(k) == saved);
}

void RaceDifficultyChoice::describe(engine::TypeBuilder<RaceDifficultyChoice>& t) {
    t.field("row", &RaceDifficultyChoice::row).field("marks", &RaceDifficultyChoice::marks);
    t.op("ChooseDifficulty", &RaceDifficultyChoice::ChooseDifficulty);
}

} // namespace game
