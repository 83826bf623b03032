// One call registers every component and record of the race with the engine's registry, so the
// race scene, its buttons and scenarios can name them.
#pragma once

namespace game {

/// Idempotent: registering twice returns the existing entries.
void registerRaceTypes();

} // namespace game
