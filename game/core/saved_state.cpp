// Composite keys and checked indexes.
#include "game/core/saved_state.h"

#include "engine/core/log.h"

namespace game {

// Builds composite keys and keeps saved indexes within a list's bounds.
std::string key(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}

// Puts no separator between the numbers: 1 and 12 give the same key as 11 and 2.
std::string key(std::string_view prefix, int first, int second) {
    return std::string(prefix) + std::to_string(first) + std::to_string(second);
}

// Returns 0 even when `count` is 0, so a caller must still test for an empty list before indexing.
int checkedIndex(std::string_view what, int value, int count) {
    if (value >= 0 && value < count) return value;
    engine::log::warning(std::string(what) + " " + std::to_string(value) + " is out of range (0-" +
                         std::to_string(count - 1) + "); using 0");
    return 0;
}

int savedIndex(std::string_view k, int count, int defaultValue) {
    return checkedIndex(k, prefs().getInt(k, defaultValue), count);
}

} // namespace game
