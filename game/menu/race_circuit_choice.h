// The race's circuit on the bike screen: one button per circuit, shown only when the bike screen
// was opened for the race, the saved choice marked; the race then opens that circuit's scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <string>
#include <vector>

namespace game {

/// On an always-active object of the bike screen, so it wakes with the screen.
class RaceCircuitChoice : public engine::Component {
public:
    /// The row of buttons: shown for the race only.
    engine::Ref<engine::SceneObject> row;
    /// One mark per circuit, in circuit order: the saved one is shown.
    std::vector<engine::Ref<engine::SceneObject>> marks;
    /// Each circuit's scene, in circuit order.
    std::vector<std::string> scenes;

    /// The buttons' handler: saves the circuit, marks it and has the race open its scene.
    void ChooseCircuit(int circuit);

    void onEnable() override;

    static void describe(engine::TypeBuilder<RaceCircuitChoice>& t);

private:
    void markSaved();
};

} // namespace game
