// The race's circuit on the bike screen: one button per circuit; the race then opens that
// circuit's scene.
#pragma once

#include "engine/core/registry_fwd.h"
#include "game/menu/race_choice_row.h"

#include <string>
#include <vector>

namespace game {

/// Marks one of `marks` per circuit, in circuit order.
class RaceCircuitChoice : public RaceChoiceRow {
public:
    /// Each circuit's scene, in circuit order.
    std::vector<std::string> scenes;

    /// The buttons' handler: saves the circuit, marks it and has the race open its scene.
    void ChooseCircuit(int circuit) { choose(circuit); }

    static void describe(engine::TypeBuilder<RaceCircuitChoice>& t);

private:
    int saved() const override;
    void save(int k) override;
    void marked(int k) override;
};

} // namespace game
