// The race's plain records: one racer (`Car`), the minimap marker template and its colours
// (`MiniMap`) and the end-of-race panel (`FinishedPanel`). The race manager holds them; the scene
// authors their start values.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace game {

/// One racer: the player's bike or a computer rider.
struct Car {
    bool Player = false;
    std::string Name;
    /// The racer's vehicle: its position, heading and rigid body.
    engine::Ref<engine::SceneObject> CarTransform;
    /// Height above the vehicle at which its floating place label floats.
    float CarHeight = 2;
    /// Index of the waypoint it is heading for.
    int CurrentPosition = 0;
    /// Distance to that waypoint as measured in the last frame.
    float distance = 0;
    /// Progress key: larger is further ahead.
    float finalConverted = 0;
    int CurrentLap = 1;
    /// Place on the start grid (0 the front slot), set at set-up: of two racers whose progress
    /// keys are equal, the one further back is behind.
    int GridSlot = 0;
    engine::Ref<engine::SceneObject> PositionText;
    engine::Ref<engine::SceneObject> carArrow;

    static void describe(engine::TypeBuilder<Car>& t);
};

struct MiniMap {
    /// Template of a racer's minimap marker.
    engine::Ref<engine::SceneObject> CarArrow;
    engine::Color PlayerArrowColor{0.2f, 0.6f, 1, 1};
    engine::Color EnemyArrowColor{1, 0.25f, 0.2f, 1};

    static void describe(engine::TypeBuilder<MiniMap>& t);
};

struct FinishedPanel {
    engine::Ref<engine::SceneObject> Finished_Panel;
    engine::Ref<engine::Text> FinishedText;
    /// The field in finishing order, as the standings list showed it at the finish.
    engine::Ref<engine::Text> Standings;

    static void describe(engine::TypeBuilder<FinishedPanel>& t);
};

} // namespace game
