// The main-menu controller: first-run defaults, the saved sound levels, the coin display, the
// panels of the menu, the mode choice handed to the riding scene, and the loading bar that takes
// the player into the ride. One per menu scene, reached by the screens through `instance`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/wallet.h"

#include <string>
#include <vector>

namespace game {

/// The menu controller. Every reference is authored in the menu scene; the operations are bound
/// to its buttons, the bike screen calls `LoadingBar()` through `instance`, and the coin display
/// follows the wallet (`SetCoins()` on every change of the balance).
class MainManue : public engine::Component {
public:
    /// The live menu controller.
    static inline engine::Ref<MainManue> instance;

    /// The riding scene the loading bar takes the player to.
    static constexpr const char* kRideScene = "GamePlayFinal";
    /// The race's first circuit, reached through the RACE tile and the bike screen (the circuit
    /// row there picks another).
    static constexpr const char* kRaceScene = "Race";
    /// How long the daily-reward calendar is up at creation before it hides itself.
    static constexpr float kDailyRewardFlashSeconds = 0.1f;

    std::vector<engine::Ref<engine::SceneObject>> SelectedModImg;
    std::vector<engine::Ref<engine::SceneObject>> ruleBikeObjs;
    std::vector<engine::Ref<engine::SceneObject>> stuntBikeObjs;
    std::vector<engine::Ref<engine::SceneObject>> freeBikesObj;
    engine::Ref<engine::SceneObject> ruleAndStuntBtn;
    engine::Ref<engine::SceneObject> fixedTouch;
    engine::Ref<engine::SceneObject> mainManue;
    engine::Ref<engine::SceneObject> tutorialImge;
    engine::Ref<engine::Image> Setting;
    engine::Ref<engine::SceneObject> Stunt_LSelection;
    engine::Ref<engine::SceneObject> Rules_LSelection;
    engine::Ref<engine::SceneObject> bikeSelection;
    engine::Ref<engine::SceneObject> characterSelection;
    engine::Ref<engine::SceneObject> loading;
    engine::Ref<engine::Image> fillbar;
    engine::Ref<engine::Slider> soundControl;
    engine::Ref<engine::Slider> soundMusic;
    int coinsSaveMain_Manue = 0;
    engine::Ref<engine::Text> coinsSave_MainMenu_text;
    engine::Ref<engine::SceneObject> SelecteCosutmizationOptions;
    engine::Ref<engine::SceneObject> CharacterCustomizationPanel;
    engine::Ref<engine::SceneObject> BikeCustomizationPanel;
    engine::Ref<engine::SceneObject> BikeSelectionWindow;
    engine::Ref<engine::SceneObject> CharacterSelectionWindow;
    engine::Ref<engine::SceneObject> DailyReward;
    engine::Ref<engine::SceneObject> RewardClaimedUI;
    engine::Ref<engine::SceneObject> newBikeSelectionObj;
    engine::Ref<engine::Text> timerTEXT;
    /// Where the loading bar goes: the riding scene, or the race (its chosen circuit's scene)
    /// once RACE was chosen.
    std::string rideScene = kRideScene;
    /// The loading bar takes the player to a race.
    bool racing() const { return rideScene != kRideScene; }

    // ---- mode choice ----
    /// 0 rules, 1 stunt, 2 the third mode; any other number only hides the touch area.
    void SelectMode(int index);
    void OpenFreeMode();
    /// The race: the bike screen on the free-ride bikes (every bike a step away), then the race
    /// behind the loading bar instead of the riding scene.
    void OpenRace();
    void OpenRulesBikes();
    void OpenStuntBikes();
    void OpenFreeBikes();

    // ---- panels ----
    void BackOfLevelSelection();
    void BackToMainMenu();
    void SettingPanel();
    void CustomizationPanel();
    void OpenCharacterCustomization();
    void OpenBikeCustomization();
    void OpenBikeSelection();
    void OpenCharacterSelection();
    void BikeSelectionClicked();
    void CharacterSelectionClicked();
    void OpenDailyReward();
    void CloseDailyReward();
    void DisableDailyRewardsPanel();

    // ---- coins ----
    /// Reads the balance into `coinsSaveMain_Manue` and shows it; run on every change of the wallet.
    void SetCoins();
    /// Pays a claimed reward into the wallet (the display shows the new balance) and shows the
    /// claimed panel. Both are the "SetCoins" operation; a binding with an int argument (the
    /// rewards) reaches this one.
    void SetCoins(int coins);
    void UpdateCoins();

    // ---- leaving for the ride, ads ----
    /// Logs the bike's analytics event and loads the riding scene behind the loading panel.
    void LoadingBar();
    void ShowRewardedAd();

    /// The loading bar's fill for a load progress: the engine reports 0.9 once the scene is
    /// read, so that already shows a full bar.
    static float loadingFill(float progress);
    /// "Rules Bike 3Selected " and the like; empty for bike numbers past the last group.
    static std::string bikeEvent(int bike);

    void onCreate() override;
    void onStart() override;
    void update() override;
    engine::Sequence LoadingSequence(std::string scene);

    static void describe(engine::TypeBuilder<MainManue>& t);

    /// Saves the mode for the ride and hides the main screen.
    void chooseMode(int mode);

private:
    void click();

    bool hide = true;
    bool isMainMenuOn = false;
    bool isRewardGranted = false;
    wallet::Subscription m_coinDisplay;
};

} // namespace game
