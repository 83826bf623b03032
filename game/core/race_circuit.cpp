// The saved race circuit, checked on the way in and out.
#include "game/core/race_circuit.h"

#include "engine/core/log.h"
#include "game/core/saved_state.h"

#include <string>

namespace game::race {

namespace {
constexpr const char* kKey = "RaceCircuit";
} // namespace

int savedCircuit() {
    return savedIndex(kKey, kCircuits);
}

void saveCircuit(int circuit) {
    if (circuit < 0 || circuit >= kCircuits) {
        engine::log::warning("No race circuit " + std::to_string(circuit));
        return;
    }
    prefs().setInt(kKey, circuit);
}

} // namespace game::race
