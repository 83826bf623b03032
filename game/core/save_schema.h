// Every key the game saves, with its type and the values the game writes: what an imported save file
// is checked against, so a foreign or hand-edited file can never put values the game would not write.
#pragma once

#include "engine/store/preference_store.h"

#include <string>

namespace game {

/// True when the game writes this key with this type and a value in this range; false with `why`.
bool checkSaveEntry(const engine::PreferenceStore::Entry& entry, std::string& why);

} // namespace game
