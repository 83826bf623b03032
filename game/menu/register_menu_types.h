// One call registers every component of the main-menu scene with the engine's registry, so
// scenes, button bindings and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerMenuTypes();

} // namespace game
