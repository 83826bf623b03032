// Saved stars per level. A bad saved count is warned about once per key and value, so a level panel that
// reads its ten levels on every opening does not repeat the line.
#include "game/core/level_stars.h"

#include "engine/core/log.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"

#include <algorithm>
#include <set>
#include <utility>

namespace game::stars {

std::string savedKey(int mode, int level) {
    return key(keys::kStars, mode, level);
}

int saved(int mode, int level) {
    const std::string k = savedKey(mode, level);
    const int value = prefs().getInt(k);
    if (value >= 0 && value <= kMost) return value;
    static std::set<std::pair<std::string, int>> warned;
    if (warned.insert({k, value}).second)
        engine::log::warning(k + " " + std::to_string(value) + " is not a star count (0-3); reading 0");
    return 0;
}

int keepBest(int mode, int level, int stars) {
    stars = std::clamp(stars, 0, kMost);
    const int best = saved(mode, level);
    if (stars <= best) return 0;
    prefs().setInt(savedKey(mode, level), stars);
    return stars - best;
}

std::string text(int stars) {
    std::string out;
    for (int k = 0; k < kMost; ++k)
        out += k < stars ? "\u2605" : "\u2606";
    return out;
}

} // namespace game::stars
