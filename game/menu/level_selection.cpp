// The level panels. The two classes read the same saved mode and differ only in the details of
// their scans, their first-frame introduction and the shared level they remember; the lock test
// and the locked panel are common.
#include "game/menu/level_selection.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/game_constants.h"
#include "game/core/level_stars.h"
#include "game/core/saved_state.h"
#include "game/menu/main_manue.h"
#include "game/menu/selection_helpers.h"
#include "kits/analytics/analytics_agent.h"

#include <string>

namespace game {

using selection::showChild;

namespace {

// Child positions within a level tile, kept equal to those in level_progress_marks.cpp, which
// redraws the same children in lateUpdate.
constexpr std::size_t kHighlight = 1;
constexpr std::size_t kLock = 2;
constexpr std::size_t kSecondLock = 3;

std::string num(int v) {
    return engine::format::integer(v);
}

} // namespace

// ---- shared by both panels ---------------------------------------------------------------------

void LevelPanel::onEnable() {
    engine::log::info("Prefs is" + num(prefs().getInt("SelectedBike")));
    // Runs on every activation, so progress saved since the panel was last shown is picked up. The
    // call is virtual and reaches the scan of the concrete panel.
    CheckLockUnlock();
    showStars();
}

void LevelPanel::showStars() {
    // Both panels show the saved mode's levels, so the stars are that mode's.
    const int mode = prefs().getInt("SelectedMode");
    // In any other mode the star labels keep whatever text they had.
    if (mode != Mode::Rules && mode != Mode::Stunt) return;
    for (int i = 0; i < static_cast<int>(unlockedLevels.size()); ++i) {
        engine::SceneObject* level = selection::at(unlockedLevels, i);
        // The tile, its "Stars" child and the text component may each be absent; such a level is
        // skipped and the rest are still filled in.
        engine::SceneObject* holder = level ? level->findChild("Stars") : nullptr;
        if (auto* label = holder ? holder->getComponent<engine::Text>() : nullptr)
            label->text = stars::text(stars::saved(mode, i));
    }
}

// Decides from the saved progress, not from the button's interactable flag, so a locked button
// that can still be pressed is refused here. In a mode other than rules or stunt the press does
// nothing: no level opens and no panel shows.
void LevelPanel::CheckLevel(int level) {
    engine::log::info("Level Rules Unlock=>" + num(prefs().getInt("RulesLevel")));
    int mode = prefs().getInt("SelectedMode");
    int progress = 0;
    if (mode == Mode::Rules)
        progress = prefs().getInt("RulesLevel");
    else if (mode == Mode::Stunt)
        progress = prefs().getInt("StuntLevel");
    else
        return;
    // Progress is the highest open level, 0-based: with a saved 3, levels 0 to 3 open and 4 brings
    // up the locked panel.
    if (progress < level)
        startSequence(lockedPanel());
    else
        OpenLevel(level);
}

engine::Sequence LevelPanel::lockedPanel() {
    // Each press runs its own copy: a second press shortly after does not extend the first.
    show(UnlockLevelPanel, true);
    // With presses at 0 s and 1 s, the first copy hides the panel at 2 s, one second after the
    // second press; the second copy hides it again at 3 s.
    co_await engine::WaitSeconds{kLockedPanelSeconds};
    show(UnlockLevelPanel, false);
}

void LevelPanel::HighlightSelected(int index) {
    engine::SceneObject* level = selection::at(unlockedLevels, index);
    if (!level) {
        // The shared level numbers outlive the menu (a rules level opened from 0 leaves -1).
        engine::log::warning("Level panel has no level " + num(index) + " to highlight");
        return;
    }
    showChild(level, kHighlight, true);
}

// Goes round startRide: "SelectedLevel" keeps its old value, no loading bar is shown, and the
// scene is the fixed riding scene even when the menu has chosen another.
void LevelPanel::OpenGameScene() {
    world().loadScene(MainManue::kRideScene);
}

// Only ever switches a button on. Nothing in these panels switches one off, so a button once
// unlocked stays pressable even if the saved progress were lowered.
void LevelPanel::unlock(int level) {
    engine::SceneObject* o = selection::at(unlockedLevels, level);
    if (!o) return;
    if (auto* button = o->getComponent<engine::Button>()) button->interactable = true;
}

// The level is saved before the loading bar starts, so it is in place when the ride scene comes
// up. The menu decides which scene that is; without a live menu the level is saved but no ride
// starts.
void LevelPanel::startRide(int levelIndex) {
    prefs().setInt("SelectedLevel", levelIndex);
    if (MainManue* menu = MainManue::instance.get()) menu->LoadingBar();
}

// ---- the rules panel ---------------------------------------------------------------------------

void LevelSelection::CheckLockUnlock() {
    engine::log::info("Level Rules Unlock=>" + num(prefs().getInt("RulesLevel")));
    const int count = static_cast<int>(unlockedLevels.size());
    int mode = prefs().getInt("SelectedMode");
    if (mode == Mode::Rules) {
        int r = prefs().getInt("RulesLevel");
        // Starts at level 0, unlike the other scans in these panels, so the first tile's padlock
        // is cleared even on a fresh save, where the progress is 0.
        for (int i = 0; i < count; ++i) {
            const engine::SceneObject* level = selection::at(unlockedLevels, i);
            if (i <= r) {
                engine::log::info("Enters");
                showChild(level, kLock, false);
                unlock(i);
            } else {
                // Locked buttons keep their authored interactable flag; CheckLevel refuses them.
                showChild(level, kLock, true);
            }
        }
    } else if (mode == Mode::Stunt) {
        int s = prefs().getInt("StuntLevel");
        // Level 0 is left as authored, so its button must be interactable in the scene. Stunt
        // progress uses the second padlock here: with a progress of 2 and 5 levels, it is hidden
        // on 1 and 2 and shown on 3 and 4.
        for (int i = 1; i < count; ++i) {
            const engine::SceneObject* level = selection::at(unlockedLevels, i);
            if (i <= s) {
                unlock(i);
                showChild(level, kSecondLock, false);
            } else {
                showChild(level, kSecondLock, true);
            }
        }
    }
}

void LevelSelection::onStart() {
    int mode = prefs().getInt("SelectedMode");
    if (mode == Mode::Stunt) {
        // The flag is a saved one, so the story panel opens at most once per save, not once per
        // visit to the menu.
        if (prefs().getInt("A") == 0) {
            show(rulesFollowStory, true);
            prefs().setInt("A", 1);
        }
        HighlightSelected(GameConstants::currentRuleLevel);
    } else if (mode == Mode::Third) {
        if (prefs().getInt("B") == 0) {
            prefs().setInt("B", 1);
            show(stuntStory, true);
        }
        HighlightSelected(GameConstants::currentStuntLevel);
    }
}

void LevelSelection::OpenLevel(int levelIndex) {
    kits::analytics::AnalyticsAgent::shared().logEvent("Rules Level " + num(levelIndex) + "Selected");
    HighlightSelected(levelIndex);
    int mode = prefs().getInt("SelectedMode");
    // This panel remembers the level before the one opened; the stunt panel remembers the level.
    if (mode == Mode::Rules) {
        // Opening level 4 leaves 3 here, while startRide below still receives 4.
        GameConstants::currentRuleLevel = levelIndex - 1;
    } else if (mode == Mode::Stunt) {
        prefs().setInt("SelectedLevel", levelIndex);
        GameConstants::currentStuntLevel = levelIndex - 1;
    } else if (mode == Mode::Third) {
        GameConstants::currentRuleLevel = levelIndex - 1;
    }
    // Comes last and outside the mode tests: the shared level numbers must be set before loading
    // begins, and the ride starts whatever the mode.
    startRide(levelIndex);
}

// ---- the stunt panel ---------------------------------------------------------------------------

void StuntLevelSelection::CheckLockUnlock() {
    const int count = static_cast<int>(unlockedLevels.size());
    int mode = prefs().getInt("SelectedMode");
    if (mode == Mode::Rules) {
        int r = prefs().getInt("RulesLevel");
        // Level 0 is skipped and keeps its authored state, so it has to be open in the scene
        // itself.
        for (int i = 1; i < count; ++i) {
            const engine::SceneObject* level = selection::at(unlockedLevels, i);
            engine::log::info(num(r) + "here 02" + num(i));
            if (i <= r) {
                showChild(level, kLock, false);
                unlock(i);
            } else {
                showChild(level, kLock, true);
            }
        }
    } else if (mode == Mode::Stunt) {
        // Stunt mode clears the same padlock child as rules mode here, where LevelSelection uses
        // the second one. With a progress of 2, only levels 1 and 2 are touched.
        int s = prefs().getInt("StuntLevel");
        // Levels past the progress keep their authored look here: no lock marker is shown.
        for (int i = 1; i < count && i <= s; ++i) {
            unlock(i);
            showChild(selection::at(unlockedLevels, i), kLock, false);
        }
    }
}

// Flags "A" and "B" are shared with LevelSelection::onStart, which shows a story panel only while
// its flag is 0. Setting one here, where no story is shown, also keeps that panel from opening
// later.
void StuntLevelSelection::onStart() {
    int mode = prefs().getInt("SelectedMode");
    if (mode == Mode::Rules) {
        if (prefs().getInt("A") == 0) prefs().setInt("A", 1);
        engine::log::info("here 01");
        HighlightSelected(GameConstants::currentRuleLevel);
    } else if (mode == Mode::Stunt) {
        if (prefs().getInt("B") == 0) {
            prefs().setInt("B", 1);
            engine::log::info("STUNT");
        }
        HighlightSelected(GameConstants::currentStuntLevel);
    }
}

// Stores the opened level itself, so after level 4 the next highlight falls on tile 4. In the
// third mode neither shared number changes, but the ride still starts.
void StuntLevelSelection::OpenLevel(int levelIndex) {
    kits::analytics::AnalyticsAgent::shared().logEvent("Stunt Level " + num(levelIndex) + "Selected");
    HighlightSelected(levelIndex);
    int mode = prefs().getInt("SelectedMode");
    if (mode == Mode::Rules)
        GameConstants::currentRuleLevel = levelIndex;
    else if (mode == Mode::Stunt)
        GameConstants::currentStuntLevel = levelIndex;
    startRide(levelIndex);
}

// The shared template is instantiated with the concrete class, so a field or operation added to
// describePanel is registered for both panels at once.
void LevelSelection::describe(engine::TypeBuilder<LevelSelection>& t) {
    describePanel(t);
}

void StuntLevelSelection::describe(engine::TypeBuilder<StuntLevelSelection>& t) {
    describePanel(t);
}

} // namespace game
