// Registration of the vehicle kit's component types with the engine's registry.
#pragma once

namespace kits {

/// Registers VehicleController (the interface every vehicle's fields come under), WaypointRoute
/// and WaypointDriver, with the engine's physics types; safe to call more than once.
void registerVehicleTypes();

} // namespace kits
