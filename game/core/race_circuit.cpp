// The saved race circuit, checked on the way in and out.
#include "game/core/race_circuit.h"

#include "engine/core/log.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"

#include <string>

namespace game::race {

int savedCircuit() {
    return savedIndex(keys::kRaceCircuit, kCircuits);
}

void saveCircuit(int circuit) {
    if (circuit < 0 || circuit >= kCircuits) {
        engine::log::warning("No race circuit " + std::to_string(circuit));
        return;
    }
    prefs().setInt(keys::kRaceCircuit, circuit);
}

} // namespace game::race
