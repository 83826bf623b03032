// The stars a level has earned, saved per mode and level: how they are keyed, read back and shown.
// The riding scene writes them, the level panels show them.
#pragma once

#include <string>

namespace game::stars {

inline constexpr int kMost = 3;

/// "Stars" + mode + level: mode 1, level 4 → "Stars14". Mode numbers are single digits, so no
/// two levels share a key.
std::string savedKey(int mode, int level);
/// The saved best of a level, 0 when never completed. A value outside 0–3 (a damaged or
/// hand-edited save) reads as 0, with one warning per key, value and run.
int saved(int mode, int level);
/// Keeps `stars` when it beats the saved best; returns how many of them are new.
int keepBest(int mode, int level, int stars);
/// Filled and empty stars: 2 → "★★☆".
std::string text(int stars);

} // namespace game::stars
