// Registration of the customization screens: the rider outfit, the bike paint and their small
// companions. Each type lists its fields and operations next to its class.
#include "game/customization/register_customization_types.h"

#include "engine/core/registry.h"
#include "game/customization/bike_customization.h"
#include "game/customization/character_customization.h"

namespace game {

void registerCustomizationTypes() {
    engine::registerComponent<CharacterCustomization>("CharacterCustomization");
    engine::registerComponent<CurrentShoes>("CurrentShoes");
    engine::registerRecord<BikesData>("BikesData");
    engine::registerRecord<BikesWheelData>("BikesWheelData");
    engine::registerComponent<BikeCustomization>("BikeCustomization");
    engine::registerComponent<BikeCustomizationFalse>("BikeCustomizationFalse");
}

} // namespace game
