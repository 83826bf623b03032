/*
 * Connects the shared choice row to the stored race difficulty: choose() in the base calls save(),
 * then saved() decides which mark shows.
 */
#include "game/menu/race_difficulty_choice.h"

#include "engine/core/registry.h"
#include "game/core/race_difficulty.h"

namespace game {

int RaceDifficultyChoice::saved() const {
    return race::savedDifficulty();
}

void RaceDifficultyChoice::save(int k) {
    race::saveDifficulty(k);
}

void RaceDifficultyChoice::describe(engine::TypeBuilder<RaceDifficultyChoice>& t) {
    t.op("ChooseDifficulty", &RaceDifficultyChoice::ChooseDifficulty);
}

} // namespace game
