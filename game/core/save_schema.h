// Every key the game saves, with its type and the values the game writes: what an imported save file
// is checked against, so a foreign or hand-edited file can never put values the game would not write.
#pragma once

#include "engine/store/preference_store.h"

#include <string>
#include <vector>

namespace game {

/// True when the game writes this key with this type and a value in this range; false with `why`.
bool checkSaveEntry(const engine::PreferenceStore::Entry& entry, std::string& why);
/// A whole save to import: every entry as checkSaveEntry has it, and "First" among them (a save
/// without it is no started game). False with `why` naming the first bad key.
bool checkSave(const std::vector<engine::PreferenceStore::Entry>& entries, std::string& why);

} // namespace game
