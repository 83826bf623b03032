// Registration of the vehicles' body behaviours (brake lamps, self-righting, mudguards,
// suspension parts, spinning tyres, rotators and the body's inertia) with the engine's registry.
#pragma once

namespace game {

/// Registers the body behaviours and the vehicle kit they read; safe to call more than once.
void registerBodyBehaviourTypes();

} // namespace game
