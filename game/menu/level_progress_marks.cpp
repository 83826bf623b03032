// The level tiles' padlocks and next-level highlight, from the saved progress.
#include "game/menu/level_progress_marks.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/menu/level_selection.h"
#include "game/menu/selection_helpers.h"

#include <algorithm>

namespace game {

namespace {
// Child positions within a level tile. level_selection.cpp holds the same three numbers, and both
// must change together if the tile layout does.
constexpr std::size_t kHighlight = 1;
constexpr std::size_t kLock = 2;
constexpr std::size_t kSecondLock = 3;
} // namespace

void LevelProgressMarks::lateUpdate() {
    // Asked for by the base class, so one component serves either kind of panel.
    const LevelPanel* panel = object().getComponent<LevelPanel>();
    const int mode = prefs().getInt("SelectedMode");
    if (!panel || (mode != Mode::Rules && mode != Mode::Stunt)) return;
    const int progress = prefs().getInt(mode == Mode::Rules ? "RulesLevel" : "StuntLevel");
    const int count = static_cast<int>(panel->unlockedLevels.size());
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs low <= high. With
    // 11 levels and a progress of 11, the highlight stays on the last tile, 10.
    const int next = std::clamp(progress, 0, std::max(0, count - 1));
    for (int i = 0; i < count; ++i) {
        const engine::SceneObject* level = selection::at(panel->unlockedLevels, i);
        // Uses the unclamped progress: at 3, tiles 0 to 3 are open and 4 is the first with a
        // padlock.
        selection::showChild(level, kLock, i > progress);
        selection::showChild(level, kSecondLock, false);
        selection::showChild(level, kHighlight, i == next);
    }
}

void LevelProgressMarks::describe(engine::TypeBuilder<LevelProgressMarks>&) {}

} // namespace game
