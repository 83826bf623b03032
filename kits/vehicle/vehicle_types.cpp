// One place where the vehicle kit's types meet the registry, so scenes and scenarios can name them.
#include "kits/vehicle/vehicle_types.h"

#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "kits/vehicle/vehicle_controller.h"
#include "kits/vehicle/waypoint_driver.h"
#include "kits/vehicle/waypoint_route.h"

namespace kits {

void registerVehicleTypes() {
    engine::registerPhysicsTypes();
    engine::registerComponent<vehicle::VehicleController>("VehicleController");
    engine::registerComponent<vehicle::WaypointRoute>("WaypointRoute");
    engine::registerComponent<vehicle::WaypointDriver>("WaypointDriver");
}

} // namespace kits
