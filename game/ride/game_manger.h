// The ride controller of the riding scene: one per scene, reached through GameManger::instance.
// Set-up lives in game_manger.cpp, outcomes and rewards in level_outcome.cpp, the traffic-rule
// verdict in rule_verdict.cpp, the rider's buttons in ride_buttons.cpp. Components that only end
// or judge the level use the narrow door of ride_outcome.h instead.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/core/sequence.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/game_constants.h"
#include "kits/bike/bike_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// The ride controller. Every field is authored in the riding scene; the operations are bound to
/// the scene's buttons or called through `instance` by the zones, timers and controls.
class GameManger : public engine::Component {
public:
    /// The live ride controller of the riding scene.
    static inline engine::Ref<GameManger> instance;

    // The minimap stand-in is the minimap kit's object; the controller only hides it.
    engine::Ref<engine::SceneObject> minimap;
    engine::Ref<engine::SceneObject> timeScript;
    engine::Ref<engine::SceneObject> timeBar;
    engine::Ref<engine::SceneObject> char_script;
    std::vector<engine::Ref<engine::SceneObject>> carSelection;
    std::vector<ModeInfo> modeInfo;
    std::vector<engine::Ref<engine::SceneObject>> randomSpawnPos;
    std::vector<int> levelReward;
    int currentLevel = 0;
    int currentMode = 0;
    int triggeredMode = 0;
    int earnedCoins = 0;
    engine::Ref<engine::SceneObject> bike;
    engine::Ref<engine::Text> earnedCoinsTxt;
    engine::Ref<engine::SceneObject> gamePlayUI;
    engine::Ref<engine::SceneObject> race;
    engine::Ref<engine::SceneObject> brake;
    engine::Ref<engine::SceneObject> left;
    engine::Ref<engine::SceneObject> right;
    engine::Ref<engine::SceneObject> handBreak;
    engine::Ref<engine::SceneObject> blinkerL;
    engine::Ref<engine::SceneObject> blinkerR;
    engine::Ref<engine::SceneObject> resetBikeButton;
    engine::Ref<engine::SceneObject> levelComplete;
    engine::Ref<engine::SceneObject> levelFailPanel;
    engine::Ref<engine::SceneObject> rulesNotFollowedPanel;
    engine::Ref<engine::Text> levelObjectiveText;
    engine::Ref<engine::Image> level_icon;
    engine::Ref<engine::SceneObject> levelObjective;
    engine::Ref<engine::SceneObject> wearHelmet;
    engine::Ref<engine::Slider> soundControl;
    engine::Ref<engine::Slider> soundMusic;
    engine::Ref<engine::SceneObject> modeSelection;
    engine::Ref<engine::SceneObject> pause;
    engine::Ref<engine::SceneObject> checkpointLvlsContainer;
    engine::Ref<engine::SceneObject> speedCheckContainer;
    std::shared_ptr<engine::Sprite> checkModeSprite;
    std::shared_ptr<engine::Sprite> speedCheckSprite;
    engine::Ref<engine::Text> modeNameText;
    engine::Ref<engine::Text> modeLevel;
    /// Rich text: the engine's Text with its markup on.
    engine::Ref<engine::Text> levelCompleted;
    bool isWin = false;
    bool coinsDouble = false;
    bool playTutorial = false;
    bool isGameCompleted = false;
    bool isGameStarted = false;
    // The current bike's indicator lamps, copied from its PlayerController at set-up; public so
    // the rider controls in their own file reach them.
    engine::Ref<engine::SceneObject> leftBlinker;
    engine::Ref<engine::SceneObject> rightBlinker;
    engine::Ref<engine::SceneObject> FrontleftBlinker;
    engine::Ref<engine::SceneObject> FrontrightBlinker;
    engine::Ref<engine::SceneObject> coinButton;
    engine::Ref<engine::SceneObject> double_Coins_Panel;
    engine::Ref<engine::Slider> Sound;
    engine::Ref<engine::Slider> Music;
    std::shared_ptr<engine::AudioClip> HornClip;
    engine::Ref<engine::AudioSource> AudiSource;
    engine::Ref<engine::SceneObject> TimmerForNewBike;
    engine::Ref<engine::SceneObject> TimeManager;
    engine::Ref<engine::SceneObject> TimmerButton;
    engine::Ref<engine::SceneObject> UnlockBikeButton;
    int modeSelectedPanel = 0;
    int len = 0;
    // ---- what happened: second lines of the outcome panels, under their own fixed texts ----
    /// The rule broken and what was measured ("72 km/h in a 60 km/h zone").
    engine::Ref<engine::Text> rulesNotFollowedReason;
    /// How the level was lost: a crash, the clock, too slow at a speed trap.
    engine::Ref<engine::Text> levelFailReason;
    /// The tutorial's own buttons over the pedals (it carries the Tutorial), shown on the
    /// tutorial ride.
    engine::Ref<engine::SceneObject> tutorial;

    // ---- set-up (game_manger.cpp) ----
    void CheckModeLevel();
    void OpenModeElements();
    void OpenModesInEnv();
    /// Fills the mode-zone offer panel for mode 3 or 4; defined with the zones (mode_selection.cpp).
    void OpenModeInfo(int mode);
    void SetBikePosition();
    void ResetBikeBlinkers();
    void OpenLevelObjective();
    void CloseLevelObjective();
    void WearHelmet();
    void ClosePreviousLevelElements();
    void CloseAllChecPoints();
    void SpawnAtRandomPosition();
    void CheckIfTheLvlsLimitReached();
    /// Releases the bike: hand brake off, controls shown, body dynamic, tutorial decided.
    engine::Sequence StartSequence();
    /// Every riding control back on the screen and the tutorial gone: after the tutorial, and at
    /// every ride start that has none.
    void ShowRidingControls();

    // ---- outcome, rewards, respawn (level_outcome.cpp) ----
    void LevelCompleted();
    void LevelFailed();
    void GiveCoin();
    void Ok_DoubleCoins();
    void CoinsDoubleLevelComplete();
    void Next();
    void ReStartButtonClick();
    void Main_Menu();
    void ReSpawnAtCheckPoint();
    engine::Sequence CheckUnlockNewBike();
    void ShowUnlockBikeButton();

    // ---- the traffic-rule and speed-check verdict (rule_verdict.cpp) ----
    void CheckIfClearedObj();
    /// Shows the rules-not-followed panel with `why` on its second line.
    void ShowBrokenRule(const std::string& why);
    /// Says how the next LevelFailed came about, for the failed panel's second line.
    void NoteFailure(std::string why) { m_failure = std::move(why); }

    // ---- the rider's buttons: defined and registered in ride_buttons.cpp ----
    void EnableLeftBlinker();
    void EnableRightBlinker();
    void Hornn();
    void HornnStop();
    void PauseButton();
    void ReumeButton();
    /// A ride under way pauses when the player leaves (the pause panel waits for them).
    void onApplicationPause(bool paused) override;
    void SetSound();
    void SetMusic();

    // ---- helpers for the riding components ----
    /// The LevelElements on level `currentLevel` of mode `currentMode`; null when not authored.
    LevelElements* currentLevelElements() const;
    /// The level root of `currentLevel` in mode `currentMode`; null when not authored.
    engine::SceneObject* currentLevelRoot() const;
    /// The bike controller of carSelection entry "SelectedBike" (checked against the list).
    kits::bike::BikeController* selectedBikeController() const;
    /// The saved "SelectedBike", checked against carSelection.
    int selectedBikeIndex() const;

    void onCreate() override;
    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<GameManger>& t);

private:
    std::string m_failure;

    void showPausePanel();
    void applySetUp();
    void modeBranch();
    void dressRider();
    void freezeSelectedBike();
};

/// Adds the ride controller's handlers of the rider's buttons (EnableLeftBlinker, Hornn,
/// PauseButton, SetSound, ...) to its registered type (ride_buttons.cpp).
void describeRiderControls(engine::TypeBuilder<GameManger>& t);

} // namespace game
