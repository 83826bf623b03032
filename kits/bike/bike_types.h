// Registration of the bike kit's component types with the engine's registry.
#pragma once

namespace kits {

/// Registers BikeController, BikeCamera, BikePedals and BikeEngineSound (and the vehicle kit's types
/// and the engine's physics and audio types they point at); safe to call more than once.
void registerBikeTypes();

} // namespace kits
