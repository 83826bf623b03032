// One call registers every component of the riding scene with the engine's registry, so scenes,
// bindings and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerRideTypes();

} // namespace game
