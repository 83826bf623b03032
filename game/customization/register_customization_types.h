// One call registers the outfit and paint screens' components and records with the engine's
// registry, so the menu scene, its bindings and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerCustomizationTypes();

} // namespace game
