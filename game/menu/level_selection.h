// The rules and stunt level panels: unlock the level buttons up to the mode's saved progress,
// highlight a level, flash the locked panel, and hand an opened level to the ride through
// "SelectedLevel" and the menu's loading bar.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"

#include <vector>

namespace game {

/// What the two panel controllers share; each panel carries one of the two classes below.
class LevelPanel : public engine::Component {
public:
    /// Seconds the level-locked panel stays up after a locked level is pressed.
    static constexpr float kLockedPanelSeconds = 2.0f;

    /// Element i = level i; child 1 highlight, child 2 lock marker, child 3 second lock marker.
    std::vector<engine::Ref<engine::SceneObject>> unlockedLevels;
    engine::Ref<engine::SceneObject> rulesFollowStory;
    engine::Ref<engine::SceneObject> UnlockLevelPanel;
    engine::Ref<engine::SceneObject> stuntStory;

    /// The level buttons' handler: opens an unlocked level, flashes the locked panel otherwise.
    void CheckLevel(int level);
    /// Opens a level without the lock test.
    virtual void OpenLevel(int levelIndex) = 0;
    /// Refreshes the lock markers and interactable flags from the saved progress.
    virtual void CheckLockUnlock() = 0;
    /// Shows the highlight marker of one level; earlier highlights stay.
    void HighlightSelected(int index);
    /// Loads the riding scene at once (a button of its own, not the level buttons).
    void OpenGameScene();

    void onEnable() override;

protected:
    engine::Sequence lockedPanel();
    /// Button `level` made interactable; a level without a button component is left as it is.
    void unlock(int level);
    /// "SelectedLevel" and the menu's loading bar, the end of every OpenLevel.
    void startRide(int levelIndex);
    /// Each level button's "Stars" child shows the level's best stars.
    void showStars();

    template <class T>
    static void describePanel(engine::TypeBuilder<T>& t) {
        t.field("unlockedLevels", &T::unlockedLevels)
            .field("rulesFollowStory", &T::rulesFollowStory)
            .field("UnlockLevelPanel", &T::UnlockLevelPanel)
            .field("stuntStory", &T::stuntStory);
        // The operations are declared here, on the base; the registry wants them as T's.
        using IntOp = void (T::*)(int);
        using PlainOp = void (T::*)();
        t.op("CheckLevel", static_cast<IntOp>(&T::CheckLevel))
            .op("OpenLevel", static_cast<IntOp>(&T::OpenLevel))
            .op("CheckLockUnlock", static_cast<PlainOp>(&T::CheckLockUnlock))
            .op("HighlightSelected", static_cast<IntOp>(&T::HighlightSelected))
            .op("OpenGameScene", static_cast<PlainOp>(&T::OpenGameScene));
    }
};

/// The rules level panel: logs its choices as rules levels.
class LevelSelection : public LevelPanel {
public:
    void OpenLevel(int levelIndex) override;
    void CheckLockUnlock() override;
    void onStart() override;

    static void describe(engine::TypeBuilder<LevelSelection>& t);
};

/// The stunt level panel: logs its choices as stunt levels.
class StuntLevelSelection : public LevelPanel {
public:
    void OpenLevel(int levelIndex) override;
    void CheckLockUnlock() override;
    void onStart() override;

    static void describe(engine::TypeBuilder<StuntLevelSelection>& t);
};

} // namespace game
