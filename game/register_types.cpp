// The list of every kit's and subsystem's registration, in one place.
#include "game/register_types.h"

#include "game/core/game_constants.h"

namespace game {

void registerTypes() { registerCoreTypes(); }

} // namespace game
