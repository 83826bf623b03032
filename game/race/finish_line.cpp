// The lap line hands the collider that entered it to the race, when the race counts its laps here.
#include "game/race/finish_line.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "game/race/scps_manager.h"

namespace game {

void FinishLine::onTriggerEnter(engine::Collider& col) {
    SCPSManager* race = world().findObjectOfType<SCPSManager>();
    if (race && race->UsesFinishLapCollider) race->HittedFinishLine(col);
}

void FinishLine::describe(engine::TypeBuilder<FinishLine>&) {}

} // namespace game
