// The saved race circuit, checked on the way in and out.
#include "game/core/race_circuit.h"

#include "engine/core/log.h"
#include "game/core/saved_state.h"

#include <string>

namespace game::race {

namespace {
constexpr const char* kKey = "RaceCircuit";
bool valid(int circuit) {
    return circuit >= 0 && circuit < kCircuits;
}
} // namespace

int savedCircuit() {
    const int saved = prefs().getInt(kKey, 0);
    if (valid(saved)) return saved;
    engine::log::warning(std::string(kKey) + " " + std::to_string(saved) +
                         " is out of range (0-2); racing on the first circuit");
    return 0;
}

void saveCircuit(int circuit) {
    if (!valid(circuit)) {
        engine::log::warning("No race circuit " + std::to_string(circuit));
        return;
    }
    prefs().setInt(kKey, circuit);
}

} // namespace game::race
