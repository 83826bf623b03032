// The saved race difficulty, checked on the way in and out.
#include "game/core/race_difficulty.h"

#include "engine/core/log.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"

#include <string>

namespace game::race {

namespace {
// Both directions share this one range test: reading replaces a bad value with NORMAL, saving
// refuses it and leaves the stored one alone.
bool valid(int difficulty) {
    return difficulty >= 0 && difficulty < kDifficulties;
}
} // namespace

// Does not go through `savedIndex`, whose fallback for a bad value is 0: here that would mean
// EASY.
int savedDifficulty() {
    const int saved = prefs().getInt(keys::kRaceDifficulty, kNormal);
    if (valid(saved)) return saved;
    engine::log::warning(std::string(keys::kRaceDifficulty) + " " + std::to_string(saved) +
                         " is out of range (0-2); racing on NORMAL");
    return kNormal;
}

void saveDifficulty(int difficulty) {
    if (!valid(difficulty)) {
        engine::log::warning("No race difficulty " + std::to_string(difficulty));
        return;
    }
    prefs().setInt(keys::kRaceDifficulty, difficulty);
}

} // namespace game::race
