// One call registers the vehicle feedback components (engine note, wheel effects, skid marks and
// the body behaviours) with the engine's registry, so scenes, bindings and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerVehicleFeedbackTypes();

} // namespace game
