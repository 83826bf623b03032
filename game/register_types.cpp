// The list of every kit's and subsystem's registration, in one place.
#include "game/register_types.h"

#include "game/app/register_app_types.h"
#include "game/camera/register_camera_types.h"
#include "game/core/game_constants.h"
#include "game/customization/register_customization_types.h"
#include "game/menu/register_menu_types.h"
#include "game/race/register_race_types.h"
#include "game/ride/register_ride_types.h"
#include "game/services/register_services_types.h"
#include "game/vehicle/register_vehicle_types.h"
#include "kits/bike/bike_types.h"
#include "kits/dailyreward/daily_reward_buttons.h"
#include "kits/minimap/minimap.h"
#include "kits/tween/tween.h"

namespace game {

// Runs the registration functions one after another: the bike, minimap, daily reward and tween
// kits first, then the game's own groups from core to vehicle feedback. No result is checked or
// kept here, so each called function does the whole work for its own types, and a new group needs
// its own call in this body.
void registerTypes() {
    kits::registerBikeTypes();
    kits::registerMinimapTypes();
    kits::registerDailyRewardTypes();
    kits::tween::registerTweenTypes();
    registerCoreTypes();
    registerRideTypes();
    registerMenuTypes();
    registerCustomizationTypes();
    registerRaceTypes();
    registerAppTypes();
    registerCameraTypes();
    registerServicesTypes();
    registerVehicleFeedbackTypes();
}

} // namespace game
