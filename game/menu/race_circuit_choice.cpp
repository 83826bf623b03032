// The circuit row of the bike screen. While the bike screen is open for the race, the menu's
// loading bar opens the saved circuit's scene.
#include "game/menu/race_circuit_choice.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/race_circuit.h"
#include "game/core/scene_objects.h"
#include "game/menu/main_manue.h"

namespace game {

void RaceCircuitChoice::onEnable() {
    const MainManue* menu = MainManue::instance.get();
    show(row, menu && menu->racing());
    markSaved();
}

void RaceCircuitChoice::ChooseCircuit(int circuit) {
    race::saveCircuit(circuit);
    markSaved();
}

void RaceCircuitChoice::markSaved() {
    const int saved = race::savedCircuit();
    for (std::size_t k = 0; k < marks.size(); ++k)
        show(marks[k], static_cast<int>(k) == saved);
    MainManue* menu = MainManue::instance.get();
    const auto chosen = static_cast<std::size_t>(saved);
    if (menu && menu->racing() && chosen < scenes.size()) menu->rideScene = scenes[chosen];
}

void RaceCircuitChoice::describe(engine::TypeBuilder<RaceCircuitChoice>& t) {
    t.field("row", &RaceCircuitChoice::row)
        .field("marks", &RaceCircuitChoice::marks)
        .field("scenes", &RaceCircuitChoice::scenes);
    t.op("ChooseCircuit", &RaceCircuitChoice::ChooseCircuit);
}

} // namespace game
