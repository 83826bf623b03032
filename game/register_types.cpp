// The list of every kit's and subsystem's registration, in one place.
#include "game/register_types.h"

#include "game/core/game_constants.h"
#include "game/ride/register_ride_types.h"
#include "kits/bike/bike_types.h"
#include "kits/minimap/minimap.h"

namespace game {

void registerTypes() {
    kits::registerBikeTypes();
    kits::registerMinimapTypes();
    registerCoreTypes();
    registerRideTypes();
}

} // namespace game
