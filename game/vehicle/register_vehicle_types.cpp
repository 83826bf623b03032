// Registration of the vehicle feedback components; each type lists its fields and operations
// next to its class.
#include "game/vehicle/register_vehicle_types.h"

#include "engine/core/registry.h"
#include "engine/render/components.h"
#include "game/vehicle/car_audio2.h"
#include "game/vehicle/wheel_effects2.h"
#include "kits/bike/bike_types.h"

namespace game {

void registerVehicleFeedbackTypes() {
    kits::registerBikeTypes();
    engine::registerRenderTypes();
    engine::registerComponent<CarAudio2>("CarAudio2");
    engine::registerComponent<WheelEffects2>("WheelEffects2");
    engine::registerComponent<SkidTrail2>("SkidTrail2");
}

} // namespace game
