// The saved player state: composite key names, the store the game reads, and checked indexes.
// Every key the game saves is named in save_keys.h.

#include "engine/store/preference_store.h"

#include <string>
#include <string_view>

namespace game {

/// The store of the running game.
inline engine::PreferenceStore& prefs() {
    return engine::PreferenceStore::current();
}

/// "Car" + 5 → "Car5"; numbers in plain decimal, no separator.
std::string key(std::string_view prefix, int number);
/// "CheckBodyTaxture" + 1 + 11 → "CheckBodyTaxture111" (the same key as bike 11, item 1).
std::string key(std::string_view prefix, int first, int second);

/// Reads a saved index and checks it against a list of `count` entries. A damaged or hand-edited
/// save may hold anything: out of range falls back to the first entry with a warning line.
int savedIndex(std::string_view key, int count, int defaultValue = 0);
/// The same check for a value already read.
int checkedIndex(std::string_view what, int value, int count);

} // namespace game
