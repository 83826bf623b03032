// One call that registers every component type of the kits and the game with the engine.
#pragma once

namespace game {
void registerTypes();
}
