// Registration of the riding scene's components: the ride controller, its zones, the rider's
// controls, the timers, the pedestrians and the tutorial. Each type lists its fields and operations next to
// its class.
#include "game/ride/register_ride_types.h"

#include "engine/core/registry.h"
#include "game/ride/ambient_traffic.h"
#include "game/ride/game_manger.h"
#include "game/ride/mode_selection.h"
#include "game/ride/pedestrians.h"
#include "game/ride/player_controller.h"
#include "game/ride/rider_controls.h"
#include "game/ride/rule_zones.h"
#include "game/ride/safety_net.h"
#include "game/ride/timers.h"
#include "game/ride/traffic_light_cycle.h"
#include "game/ride/tutorial.h"

namespace game {

void registerRideTypes() {
    engine::registerComponent<GameManger>("GameManger");
    engine::registerComponent<ModeSelection>("ModeSelection");
    engine::registerComponent<PlayerController>("PlayerController");
    engine::registerComponent<CheckTrafficLights>("CheckTrafficLights");
    engine::registerComponent<StopPoint>("StopPoint");
    engine::registerComponent<ParkingScript>("ParkingScript");
    engine::registerComponent<HalfPoint>("HalfPoint");
    engine::registerComponent<CheckCollision>("CheckCollision");
    registerRiderControlTypes();
    registerTimerTypes();
    engine::registerComponent<TrafficLightCycle>("TrafficLightCycle");
    registerPedestrianTypes();
    engine::registerComponent<Tutorial>("Tutorial");
    engine::registerComponent<TrafficStopLine>("TrafficStopLine");
    engine::registerComponent<AmbientTraffic>("AmbientTraffic");
    engine::registerComponent<SafetyNet>("SafetyNet");
}

} // namespace game
