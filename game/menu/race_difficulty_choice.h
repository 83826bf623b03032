// The race's difficulty on the bike screen: EASY, NORMAL, HARD.
#pragma once

#include "engine/core/registry_fwd.h"
#include "game/menu/race_choice_row.h"

namespace game {

/// Marks one of `marks` per difficulty, EASY first.
class RaceDifficultyChoice : public RaceChoiceRow {
public:
    /// The buttons' handler: saves the difficulty and marks it.
    void ChooseDifficulty(int difficulty) { choose(difficulty); }

    static void describe(engine::TypeBuilder<RaceDifficultyChoice>& t);

private:
    int saved() const override;
    void save(int k) override;
};

} // namespace game
