// How the race's records read from the scene, by the names the scene authors them under.
#include "game/race/race_records.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/race/scps_container.h"

namespace game {

// The quoted names tie scene data to the members and must outlive any renaming. GridSlot, distance
// and finalConverted are listed as well, although the race manager overwrites them as it runs.
void Car::describe(engine::TypeBuilder<Car>& t) {
    t.field("Player", &Car::Player)
        .field("Name", &Car::Name)
        .field("CarTransform", &Car::CarTransform)
        .field("CarHeight", &Car::CarHeight)
        .field("CurrentPosition", &Car::CurrentPosition)
        .field("distance", &Car::distance)
        .field("finalConverted", &Car::finalConverted)
        .field("CurrentLap", &Car::CurrentLap)
        .field("GridSlot", &Car::GridSlot)
        .field("PositionText", &Car::PositionText)
        .field("carArrow", &Car::carArrow);
}

// The two colours tint both the marker's own image and its arrow on the minimap.
void MiniMap::describe(engine::TypeBuilder<MiniMap>& t) {
    t.field("CarArrow", &MiniMap::CarArrow)
        .field("PlayerArrowColor", &MiniMap::PlayerArrowColor)
        .field("EnemyArrowColor", &MiniMap::EnemyArrowColor);
}

// Finished_Panel is also one of the references setUp requires before it makes any markers or place
// labels.
void FinishedPanel::describe(engine::TypeBuilder<FinishedPanel>& t) {
    t.field("Finished_Panel", &FinishedPanel::Finished_Panel)
        .field("FinishedText", &FinishedPanel::FinishedText)
        .field("Standings", &FinishedPanel::Standings);
}

// The order of wp is the route itself: a racer's CurrentPosition is an index into it.
void SCPSContainer::describe(engine::TypeBuilder<SCPSContainer>& t) {
    t.field("wp", &SCPSContainer::wp).field("WaypointRadius", &SCPSContainer::WaypointRadius);
}

} // namespace game
