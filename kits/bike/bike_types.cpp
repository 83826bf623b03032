// One place where the bike kit's types meet the registry, so scenes can name them.
#include "kits/bike/bike_types.h"

#include "engine/audio/audio_system.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "kits/bike/bike_camera.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_crash.h"
#include "kits/bike/bike_engine_sound.h"
#include "kits/bike/bike_pedals.h"
#include "kits/bike/speedometer.h"
#include "kits/vehicle/vehicle_types.h"

namespace kits {

// Registers the engine's physics, audio and UI types and the vehicle kit's, then the bike kit's
// own components under the names scenes use for them. The calls run top to bottom, so the types
// the bike components point at are known before the components themselves.
void registerBikeTypes() {
    engine::registerPhysicsTypes();
    engine::registerAudioTypes();
    engine::registerUiTypes();
    registerVehicleTypes();
    // The one bike component registered with a second type, VehicleController, beside its own.
    engine::registerComponent<bike::BikeController, vehicle::VehicleController>("BikeController");
    engine::registerComponent<bike::BikeCrash>("BikeCrash");
    engine::registerComponent<bike::BikeCamera>("BikeCamera");
    engine::registerComponent<bike::BikePedals>("BikePedals");
    engine::registerComponent<bike::BikeEngineSound>("BikeEngineSound");
    engine::registerComponent<bike::Speedometer>("Speedometer");
}

} // namespace kits
