// While the bike screen is open for the race, the menu's loading bar opens the saved circuit's
// scene.
#include "game/menu/race_circuit_choice.h"

#include "engine/core/registry.h"
#include "game/core/race_circuit.h"
#include "game/menu/main_manue.h"

namespace game {

int RaceCircuitChoice::saved() const {
    return race::savedCircuit();
}

void RaceCircuitChoice::save(int k) {
    race::saveCircuit(k);
}

void RaceCircuitChoice::marked(int k) {
    MainManue* menu = MainManue::instance.get();
    const auto chosen = static_cast<std::size_t>(k);
    if (menu && menu->racing() && chosen < scenes.size()) menu->rideScene = scenes[chosen];
}

void RaceCircuitChoice::describe(engine::TypeBuilder<RaceCircuitChoice>& t) {
    t.field("scenes", &RaceCircuitChoice::scenes);
    t.op("ChooseCircuit", &RaceCircuitChoice::ChooseCircuit);
}

} // namespace game
