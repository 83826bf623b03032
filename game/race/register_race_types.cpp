// The race's registrations, with the engine and kit types its scene relies on.
#include "game/race/register_race_types.h"

#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/ui/ui_system.h"
#include "game/race/finish_line.h"
#include "game/race/race_bike_choice.h"
#include "game/race/race_ghost.h"
#include "game/race/race_pause.h"
#include "game/race/race_rewards.h"
#include "game/race/rival_form.h"
#include "game/race/scps_manager.h"
#include "kits/minimap/minimap.h"

namespace game {

// Gathers the engine's physics, render and UI types, the minimap kit and the race's own types in
// one place. A new race component or record that a scene names needs its line here, and the call
// must come before that scene is loaded.
void registerRaceTypes() {
    engine::registerPhysicsTypes();
    engine::registerRenderTypes();
    engine::registerUiTypes();
    kits::registerMinimapTypes();
    // These three are plain structs held inside SCPSManager's fields, not components attached to
    // scene objects, hence the separate kind of registration.
    engine::registerRecord<Car>("Car");
    engine::registerRecord<MiniMap>("MiniMap");
    engine::registerRecord<FinishedPanel>("FinishedPanel");
    engine::registerComponent<SCPSContainer>("SCPSContainer");
    engine::registerComponent<SCPSManager>("SCPSManager");
    engine::registerComponent<FinishLine>("FinishLine");
    engine::registerComponent<RaceRewards>("RaceRewards");
    engine::registerComponent<RaceGhost>("RaceGhost");
    engine::registerComponent<RaceBikeChoice>("RaceBikeChoice");
    engine::registerComponent<RivalForm>("RivalForm");
    engine::registerComponent<RacePause>("RacePause");
}

} // namespace game
