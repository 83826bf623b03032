// One call registers the scene-flow components (splash, cut-scene, fader, persistent object) with
// the engine's registry, so scenes, bindings and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerAppTypes();

} // namespace game
