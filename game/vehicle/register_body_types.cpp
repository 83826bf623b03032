// One place where the body behaviours meet the registry, so scenes and scenarios can name them.
#include "game/vehicle/register_body_types.h"

#include "engine/core/registry.h"
#include "engine/render/components.h"
#include "game/vehicle/body_parts.h"
#include "game/vehicle/brake_light2.h"
#include "game/vehicle/car_self_righting2.h"
#include "game/vehicle/rigid_body_behaviours.h"
#include "kits/vehicle/vehicle_types.h"

namespace game {

void registerBodyBehaviourTypes() {
    kits::registerVehicleTypes();
    engine::registerRenderTypes();
    engine::registerComponent<BrakeLight2>("BrakeLight2");
    engine::registerComponent<CarSelfRighting2>("CarSelfRighting2");
    engine::registerComponent<Mudguard2>("Mudguard2");
    engine::registerComponent<Suspension2>("Suspension2");
    engine::registerComponent<RareTyreRotation>("RareTyreRotation");
    engine::registerComponent<RigidbodyRotator>("RigidbodyRotator");
    engine::registerComponent<PlayerHandling>("PlayerHandling");
}

} // namespace game
