// The player's bike in the race: the one chosen on the menu's bike screen ("SelectedBike"), or
// the first free-ride bike when the save names one the player does not own. Every rival then rides
// a bike of the same record.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

class SCPSManager;

/// On the object holding the player's bikes; its creation must come before the race's set-up and
/// before anything that looks for the bike tagged "Player" (so: early in the scene file).
class RaceBikeChoice : public engine::Component {
public:
    /// Every bike the player may ride, by bike number; only the chosen one is shown.
    std::vector<engine::Ref<engine::SceneObject>> bikes;
    engine::Ref<SCPSManager> race;
    int fallbackBike = 10;

    /// The bike number ridden.
    int chosen = 0;

    void onCreate() override;

    static void describe(engine::TypeBuilder<RaceBikeChoice>& t);
};

} // namespace game
