// Registration of the vehicle feedback components — engine note, wheel effects, skid marks and the
// body behaviours; each type lists its fields and operations next to its class.
#include "game/vehicle/register_vehicle_types.h"

#include "engine/core/registry.h"
#include "engine/render/components.h"
#include "game/vehicle/body_parts.h"
#include "game/vehicle/brake_light2.h"
#include "game/vehicle/car_audio2.h"
#include "game/vehicle/car_self_righting2.h"
#include "game/vehicle/rigid_body_behaviours.h"
#include "game/vehicle/wheel_effects2.h"
#include "kits/bike/bike_types.h"
#include "kits/vehicle/vehicle_types.h"

namespace game {

void registerVehicleFeedbackTypes() {
    kits::registerBikeTypes();
    kits::registerVehicleTypes();
    engine::registerRenderTypes();
    engine::registerComponent<CarAudio2>("CarAudio2");
    engine::registerComponent<WheelEffects2>("WheelEffects2");
    engine::registerComponent<SkidTrail2>("SkidTrail2");
    engine::registerComponent<BrakeLight2>("BrakeLight2");
    engine::registerComponent<CarSelfRighting2>("CarSelfRighting2");
    engine::registerComponent<Mudguard2>("Mudguard2");
    engine::registerComponent<Suspension2>("Suspension2");
    engine::registerComponent<RareTyreRotation>("RareTyreRotation");
    engine::registerComponent<RigidbodyRotator>("RigidbodyRotator");
    engine::registerComponent<PlayerHandling>("PlayerHandling");
}

} // namespace game
