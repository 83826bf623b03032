// The ride controller of the riding scene: one per scene, reached through GameManger::instance.
// Set-up lives in game_manger.cpp, outcomes and rewards in level_outcome.cpp, the traffic-rule
// verdict in rule_verdict.cpp, the rider's buttons in ride_buttons.cpp. Components that only end
// or judge the level use the narrow door of ride_outcome.h instead.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/game_constants.h"
#include "game/ride/ride_outcome.h"
#include "kits/bike/bike_controller.h"

#include <memory>
#include <optional>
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
    /// The failed panel's headline, one per reason (see FailureReason).
    engine::Ref<engine::Text> levelFailHeadline;
    /// The speed check's target over the speedometer while the rider makes for the trap: the
    /// panel, shown in speed checks only, and its figure ("45 km/h").
    engine::Ref<engine::SceneObject> speedTarget;
    engine::Ref<engine::Text> speedTargetText;
    /// The tutorial's own buttons over the pedals (it carries the Tutorial), shown on the
    /// tutorial ride.
    engine::Ref<engine::SceneObject> tutorial;
    // ---- stars: what a completed level earned, and the free ride's own objective ----
    /// Filled and empty stars on the level-complete panel.
    engine::Ref<engine::Text> levelStars;
    /// Beside the stars: the time against the par time, and what cost a star.
    engine::Ref<engine::Text> starNote;
    /// Shown over the ride for a few seconds when a light is run: the ride goes on.
    engine::Ref<engine::SceneObject> redLightWarning;
    /// Each star above the first pays this share (percent) of the level's reward, the first time
    /// the level earns it.
    int starBonus = 50;
    /// The objective panel's text and picture in free ride (after a reset).
    std::string freeRideObjective;
    std::shared_ptr<engine::Sprite> freeRideIcon;

    // ---- set-up (game_manger.cpp) ----
    void CheckModeLevel();
    void OpenModeElements();
    void OpenModesInEnv();
    /// Fills the mode-zone offer panel for mode 3 or 4.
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
    /// Says how the next LevelFailed came about: the headline its reason gives and the failed
    /// panel's second line.
    void NoteFailure(FailureReason reason, std::string why) {
        m_failureReason = reason;
        m_failure = std::move(why);
    }
    /// "You crashed!", "Out of time!", ...; what an unexplained failure says for nullopt.
    static std::string failureHeadline(std::optional<FailureReason> reason);
    /// A fall off the course: counted against the stars, then the level fails with `why`.
    void NoteCrash(std::string why);
    /// A light run on a rules level: the ride goes on, the level's top stars are gone.
    void NoteRedLight(const std::string& why);
    void HideRedLightWarning();
    /// The bike crossed the finish line: the time the stars are judged on.
    void NoteFinishLine();
    /// Crashes of this attempt, as the stars count them.
    int crashesThisAttempt() const;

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
    /// The level root of `level` in mode `mode`; null when not authored.
    engine::SceneObject* levelRoot(int mode, int level) const;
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
    std::optional<FailureReason> m_failureReason;
    // The attempt the stars judge: from the level's opening to its finish line. A respawn after
    // a failure carries on the same attempt.
    float m_attemptStart = 0;
    float m_finishedAt = -1;
    bool m_ruleBroken = false;
    bool m_redLight = false;
    int m_falls = 0;
    int m_crashesAtStart = 0;
    // The level the last completion was for (the progress rules move currentLevel on).
    int m_completedLevel = 0;
    // Set once the scene's objects exist, so a level opened later can wake its clock.
    bool m_sceneReady = false;

    void startAttempt();
    void reopenLevel();
    void awardStars();
    int levelCount(int mode) const;
    void checkLevelContent() const;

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
