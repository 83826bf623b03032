// The main-menu controller. The paint screen is reached by type name through the registry rather
// than by header: it lives in a library that itself calls the menu (SetCoins), and the menu must
// build and run without it.
#include "game/menu/main_manue.h"

#include "game/menu/car_selection.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/core/scene_objects.h"
#include "game/core/sound_manager.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/dailyreward/daily_reward_buttons.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

void showAll(const std::vector<engine::Ref<engine::SceneObject>>& list, bool on) {
    for (const auto& object : list)
        show(object, on);
}

// Switches the object that carries the image, not just the picture, so whatever hangs under it
// goes with it.
void showImage(const engine::Ref<engine::Image>& image, bool on) {
    if (image) image->object().setActive(on);
}

void logEvent(std::string_view name) {
    kits::analytics::AnalyticsAgent::shared().logEvent(name);
}

kits::ads::AdAgent& ads() {
    return kits::ads::AdAgent::shared();
}

/// Runs `op` on a component of a screen known only by its registered type name. A menu
/// authored without that screen simply skips the call.
void callScreen(engine::Component* screen, std::string_view op, const engine::Arg& arg = {}) {
    if (screen) screen->callOperation(op, arg);
}

// Null stands both for a missing screen object and for one without the controller, so callers need
// a single test before CarClicked.
CarSelectionScript* bikeScreen(const engine::Ref<engine::SceneObject>& object) {
    return object ? object->getComponent<CarSelectionScript>() : nullptr;
}

// An unregistered type and a registered type with no object in the scene both give null, which
// callScreen accepts and skips.
engine::Component* liveScreen(engine::World& world, std::string_view type) {
    const engine::TypeInfo* info = engine::Registry::global().find(type);
    return info ? world.findObjectOfType(*info) : nullptr;
}

// The reward buttons' claim flags, in button order.
constexpr std::array<const char*, 7> kClaimKeys = {
    "RewardButtoncalaim",  "RewardButton1calaim", "RewardButton2calaim", "RewardButton3calaim",
    "RewardButton4calaim", "RewardButton5calaim", "RewardButton6calaim",
};

/// The button whose countdown shows: the first unclaimed one after a run of claimed ones; -1
/// when all are claimed or a flag on the way holds anything but 0 or 1.
int countdownButton() {
    // Walks the flags in button order and stops at the first that is not 1. Flags 1, 1, 0 give
    // button 2; flags 1, 2 give -1, as do seven flags of 1.
    for (int i = 0; i < static_cast<int>(kClaimKeys.size()); ++i) {
        int flag = prefs().getInt(kClaimKeys[static_cast<std::size_t>(i)], 0);
        if (flag == 0) return i;
        if (flag != 1) return -1;
    }
    return -1;
}

} // namespace

// ---- lifecycle ---------------------------------------------------------------------------------

void MainManue::onCreate() {
    // A controller that fails to claim the instance stops here, before it touches the calendar or
    // the main panel.
    if (!engine::claimSingleton(instance, *this)) return;
    // The calendar is up for a moment so its buttons create themselves and read the claims.
    show(DailyReward, true);
    // The hide is requested by name, and describe registers an operation under the same name; the
    // two strings have to change together.
    invoke("DisableDailyRewardsPanel", kDailyRewardFlashSeconds);
    show(mainManue, true);
}

void MainManue::onStart() {
    ads().loadInterstitial();
    if (prefs().getInt("First") == 0) {
        // One save, so a crash can never leave "First" written without the starting coins. A key that
        // holds a value already (a save whose "First" was lost) keeps it: progress is never reset.
        auto saving = prefs().group();
        const auto start = [](const char* key, int value) {
            if (!prefs().hasKey(key)) prefs().setInt(key, value);
        };
        const auto startVolume = [](const char* key) {
            if (!prefs().hasKey(key)) prefs().setFloat(key, 1.0f);
        };
        // The order is part of the save format's history; keep it.
        start("RulesLevel", 0);
        start("StuntLevel", 0);
        start("CheckPointLvl", 0);
        start("SpeedCheck", 1);
        start("SelectedChar", 0);
        prefs().setInt("First", 1);
        startVolume("Sound");
        startVolume("Music");
        start("Coins", 500);
        start("SelectedMode", 1);
    }
    GameConstants::freemode = 0;
    isMainMenuOn = true;
    SetCoins();
    if (soundControl) soundControl->value = prefs().getFloat("Sound");
    if (soundMusic) soundMusic->value = prefs().getFloat("Music");
    if (SoundManager* sound = SoundManager::instance.get()) sound->Play_BG(AudioClp::MainMenu);
    showImage(Setting, false);
}

void MainManue::update() {
    // The sliders are the source of truth while the menu is up: their values are stored every
    // frame without a change handler, so a volume written to the store by other code is
    // overwritten on the next frame.
    if (soundMusic) prefs().setFloat("Music", soundMusic->value);
    if (soundControl) prefs().setFloat("Sound", soundControl->value);
    // Worked out afresh each frame, so the countdown moves to the next button as soon as a claim
    // is saved. On -1 the text keeps what it last showed.
    int button = countdownButton();
    if (button < 0 || !timerTEXT) return;
    if (kits::DailyRewardButtons* calendar = kits::DailyRewardButtons::live())
        timerTEXT->text = calendar->remainingTimeText(button);
}

void MainManue::click() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->ButtonClick();
}

// ---- mode choice -------------------------------------------------------------------------------

void MainManue::chooseMode(int mode) {
    // Resets the scene in case an earlier OpenRace left kRaceScene here; without this a rules or
    // stunt ride would load the race scene.
    rideScene = kRideScene;
    GameConstants::freemode = 0;
    prefs().setInt("SelectedMode", mode);
    // The mode is kept twice, in the store for the panels that read "SelectedMode" and in
    // GameConstants for the running game. Here both get the same number; OpenFreeMode deliberately
    // gives them different ones.
    GameConstants::currentSelectedMode = mode;
    show(mainManue, false);
}

// Indexes 0 to 2 pick a mode; any other value only plays the click and hides fixedTouch. In the
// first two branches chooseMode has to run before the bike screen opens, since that screen reads
// the saved mode.
void MainManue::SelectMode(int index) {
    click();
    if (index == 0) {
        chooseMode(0);
        show(Stunt_LSelection, false);
        OpenRulesBikes();
        logEvent("Rules Follow Selected");
    } else if (index == 1) {
        chooseMode(1);
        show(Stunt_LSelection, false);
        OpenStuntBikes();
        logEvent("Stunt Mode Selected");
    } else if (index == 2) {
        // The third mode picks its bike elsewhere: no bike screen, no event.
        chooseMode(2);
        show(Rules_LSelection, false);
    }
    show(fixedTouch, false);
}

void MainManue::OpenRace() {
    // The third mode's bike screen goes straight to the loading bar from its select button.
    SelectMode(Mode::Third);
    // Has to follow SelectMode, which goes through chooseMode and sets rideScene back to
    // kRideScene. LoadingBar later loads whatever is stored here.
    rideScene = kRaceScene;
    logEvent("Race Selected");
    // SelectMode opens no bike screen for the third mode, so the race opens it itself.
    OpenBikeSelection();
}

void MainManue::OpenFreeMode() {
    // Sets its state by hand instead of calling chooseMode, because the saved mode (2) and the
    // running mode (0) must differ and freemode must end up as 1.
    rideScene = kRideScene;
    // Free ride saves the third mode but rides as mode 0 in the open city.
    prefs().setInt("SelectedMode", 2);
    GameConstants::currentSelectedMode = 0;
    show(mainManue, false);
    show(fixedTouch, false);
    // Set before OpenFreeBikes, so the flag is already in place when the bike screen becomes
    // active.
    GameConstants::freemode = 1;
    OpenFreeBikes();
    logEvent("Free Mode Selected");
}

// Showing the bike screen runs its own activation first; the mode is already saved by then.
void MainManue::OpenRulesBikes() {
    // The three bike groups exclude one another: each of the three openers shows its own group and
    // hides the other two.
    showAll(freeBikesObj, false);
    click();
    show(Rules_LSelection, false);
    show(bikeSelection, true);
    showAll(ruleBikeObjs, true);
    showAll(stuntBikeObjs, false);
    // Comes last so that it has the final word over the bike chosen by the screen's own
    // activation. Bike 0 is the first of the rules range, 0 to 4, that bikeEvent also uses.
    if (auto* bikes = bikeScreen(newBikeSelectionObj)) bikes->CarClicked(0);
}

void MainManue::OpenStuntBikes() {
    showAll(freeBikesObj, false);
    click();
    show(Stunt_LSelection, false);
    show(bikeSelection, true);
    showAll(ruleBikeObjs, false);
    showAll(stuntBikeObjs, true);
    // Bike 5 opens the stunt range, 5 to 9. If the ranges move, this number, the one in
    // OpenFreeBikes and the limits in bikeEvent have to move together.
    if (auto* bikes = bikeScreen(newBikeSelectionObj)) bikes->CarClicked(5);
}

void MainManue::OpenFreeBikes() {
    click();
    show(bikeSelection, true);
    showAll(ruleBikeObjs, false);
    showAll(stuntBikeObjs, false);
    showAll(freeBikesObj, true);
    // Bike 10 is the first of the free mode range, 10 to 14.
    if (auto* bikes = bikeScreen(newBikeSelectionObj)) bikes->CarClicked(10);
}

// ---- panels ------------------------------------------------------------------------------------

void MainManue::BackOfLevelSelection() {
    // Goes one step back, from a level panel to the bike screen, and not to the main panel. The
    // saved mode is left alone, so the same group of bikes applies.
    click();
    show(mainManue, false);
    show(Stunt_LSelection, false);
    show(Rules_LSelection, false);
    show(bikeSelection, true);
    ads().displayBanner();
}

void MainManue::BackToMainMenu() {
    click();
    show(mainManue, true);
    // Tested before the panel is hidden, as it tells whether the player comes from the settings.
    // SettingPanel took the banner down, so only this way back puts it up again.
    if (Setting && Setting->object().activeSelf()) {
        showImage(Setting, false);
        ads().displayBanner();
    }
    show(bikeSelection, false);
    show(characterSelection, false);
    show(Stunt_LSelection, false);
    show(Rules_LSelection, false);
    show(fixedTouch, true);
    // Previewed paint goes back to what is saved; the bike screen's customize button hides.
    callScreen(liveScreen(world(), "BikeCustomization"), "_SelectedCustomization");
    if (auto* bikes = world().findObjectOfType<CarSelectionScript>()) bikes->SelectCustomization();
}

void MainManue::SettingPanel() {
    click();
    if (ads().isInterstitialReady()) ads().showInterstitial();
    // The banner stays down while the settings are open; BackToMainMenu restores it when it finds
    // the settings panel still active.
    ads().hideBanner();
    show(mainManue, false);
    showImage(Setting, true);
}

void MainManue::CustomizationPanel() {
    click();
    show(mainManue, false);
    // Leads to a choice between rider and bike customization; OpenCharacterCustomization and
    // OpenBikeCustomization are the next steps from here.
    show(SelecteCosutmizationOptions, true);
}

void MainManue::OpenCharacterCustomization() {
    click();
    show(mainManue, false);
    show(CharacterCustomizationPanel, true);
}

void MainManue::OpenBikeCustomization() {
    click();
    show(mainManue, false);
    show(SelecteCosutmizationOptions, false);
    show(BikeCustomizationPanel, true);
}

void MainManue::OpenBikeSelection() {
    // Shown only when already loaded, so opening the bike screen never waits for an ad.
    if (ads().isInterstitialReady()) ads().showInterstitial();
    click();
    show(bikeSelection, true);
    show(characterSelection, false);
    show(mainManue, false);
}

void MainManue::OpenCharacterSelection() {
    // Only tops up the interstitial: the rider screen is opened too often to show one here.
    if (ads().isInterstitialReady()) ads().loadInterstitial();
    click();
    // The rider and bike screens replace each other: each opener shows its own and hides the
    // other. Hiding the rider screen also runs its onDisable, which returns a previewed rider to
    // the saved one.
    show(characterSelection, true);
    show(bikeSelection, false);
    show(mainManue, false);
}

void MainManue::BikeSelectionClicked() {
    click();
    // Swaps two windows only. The main panel, the screens opened by OpenBikeSelection and
    // OpenCharacterSelection, and the ads are left as they are.
    show(BikeSelectionWindow, true);
    show(CharacterSelectionWindow, false);
}

void MainManue::CharacterSelectionClicked() {
    click();
    show(CharacterSelectionWindow, true);
    show(BikeSelectionWindow, false);
}

void MainManue::OpenDailyReward() {
    click();
    show(DailyReward, true);
    // The banner is taken down for as long as the calendar is open; CloseDailyReward is its
    // counterpart and brings it back.
    ads().hideBanner();
}

void MainManue::CloseDailyReward() {
    click();
    show(DailyReward, false);
    ads().displayBanner();
}

void MainManue::DisableDailyRewardsPanel() {
    // Ends the short showing begun in onCreate. No button was pressed for it, so it plays no click
    // and leaves the banner alone, unlike CloseDailyReward.
    show(DailyReward, false);
}

// ---- coins -------------------------------------------------------------------------------------

void MainManue::SetCoins() {
    // This overload changes no balance: it copies the saved coins into the field and the text.
    // Code that spends coins calls it afterwards, as the rider screen does after a purchase.
    coinsSaveMain_Manue = prefs().getInt("Coins");
    if (coinsSave_MainMenu_text) coinsSave_MainMenu_text->text = engine::format::integer(coinsSaveMain_Manue);
}

void MainManue::SetCoins(int coins) {
    wallet::credit(coins);
    // The balance behind the claimed panel shows the reward at once, not only after OK.
    if (coinsSave_MainMenu_text)
        coinsSave_MainMenu_text->text = engine::format::integer(prefs().getInt("Coins"));
    show(RewardClaimedUI, true);
}

void MainManue::UpdateCoins() {
    show(RewardClaimedUI, false);
    if (coinsSave_MainMenu_text)
        coinsSave_MainMenu_text->text = engine::format::integer(prefs().getInt("Coins"));
}

// ---- leaving for the ride ----------------------------------------------------------------------

std::string MainManue::bikeEvent(int bike) {
    // Bike 7 gives "Stunt Bike 7Selected ", with no space after the number and one at the end.
    // Analytics counts events by their exact name, so tidying the spacing would start a new event.
    // Bike 15 and above give an empty string, which LoadingBar does not log.
    const char* prefix = nullptr;
    if (bike <= 4)
        prefix = "Rules Bike ";
    else if (bike <= 9)
        prefix = "Stunt Bike ";
    else if (bike <= 14)
        prefix = "Free Mode Bike ";
    else
        return {};
    return prefix + engine::format::integer(bike) + "Selected ";
}

float MainManue::loadingFill(float progress) {
    // Stretches the range 0 to 0.9 over the whole bar: a progress of 0.45 fills half, 0.9 fills
    // it, and anything higher is held at 1.
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

void MainManue::LoadingBar() {
    // The bike is read from the store at this moment, so the event names the saved bike and not
    // one that is merely on show.
    std::string event = bikeEvent(prefs().getInt("SelectedBike"));
    if (!event.empty()) logEvent(event);
    startSequence(LoadingSequence(rideScene));
}

// The scene name is taken by value because the sequence goes on living after LoadingBar has
// returned; its own copy also keeps a later change of rideScene from reaching it.
engine::Sequence MainManue::LoadingSequence(std::string scene) {
    auto load = world().loadSceneAsync(scene);
    show(loading, true);
    // Polls the load once a frame. If it is already done on the first test, the bar is never
    // written. The loading panel is not hidden afterwards.
    while (!load->isDone) {
        if (fillbar) fillbar->fillAmount = loadingFill(load->progress);
        // Gives the frame back to the engine; without it the loop would hold the menu and the bar
        // could not be redrawn.
        co_await engine::WaitFrame{};
    }
}

void MainManue::ShowRewardedAd() {
    // Only starts the video. No coins are credited here, and without a video the press leaves
    // nothing but a log line.
    if (ads().isRewardedVideoAvailable())
        ads().showRewardedVideo();
    else
        engine::log::info("Rewarded video is not available.");
}

// ---- registration ------------------------------------------------------------------------------

void MainManue::describe(engine::TypeBuilder<MainManue>& t) {
    // The strings are the names by which the registry knows these fields, so a member can be
    // renamed in C++ as long as its string stays the same.
    t.field("SelectedModImg", &MainManue::SelectedModImg)
        .field("ruleBikeObjs", &MainManue::ruleBikeObjs)
        .field("stuntBikeObjs", &MainManue::stuntBikeObjs)
        .field("freeBikesObj", &MainManue::freeBikesObj)
        .field("ruleAndStuntBtn", &MainManue::ruleAndStuntBtn)
        .field("fixedTouch", &MainManue::fixedTouch)
        .field("mainManue", &MainManue::mainManue)
        .field("tutorialImge", &MainManue::tutorialImge)
        .field("Setting", &MainManue::Setting)
        .field("Stunt_LSelection", &MainManue::Stunt_LSelection)
        .field("Rules_LSelection", &MainManue::Rules_LSelection)
        .field("bikeSelection", &MainManue::bikeSelection)
        .field("characterSelection", &MainManue::characterSelection)
        .field("loading", &MainManue::loading)
        .field("fillbar", &MainManue::fillbar)
        .field("soundControl", &MainManue::soundControl)
        .field("soundMusic", &MainManue::soundMusic)
        .field("coinsSaveMain_Manue", &MainManue::coinsSaveMain_Manue)
        .field("coinsSave_MainMenu_text", &MainManue::coinsSave_MainMenu_text)
        .field("SelecteCosutmizationOptions", &MainManue::SelecteCosutmizationOptions)
        .field("CharacterCustomizationPanel", &MainManue::CharacterCustomizationPanel)
        .field("BikeCustomizationPanel", &MainManue::BikeCustomizationPanel)
        .field("BikeSelectionWindow", &MainManue::BikeSelectionWindow)
        .field("CharacterSelectionWindow", &MainManue::CharacterSelectionWindow)
        .field("DailyReward", &MainManue::DailyReward)
        .field("RewardClaimedUI", &MainManue::RewardClaimedUI)
        .field("newBikeSelectionObj", &MainManue::newBikeSelectionObj)
        .field("timerTEXT", &MainManue::timerTEXT)
        .field("rideScene", &MainManue::rideScene);
    // Operations are reached by these strings, in the same way callScreen reaches the paint
    // screen. SetCoins is registered twice, and the casts pick the overload, since its bare
    // address would be ambiguous.
    t.op("SelectMode", &MainManue::SelectMode)
        .op("OpenFreeMode", &MainManue::OpenFreeMode)
        .op("OpenRace", &MainManue::OpenRace)
        .op("OpenRulesBikes", &MainManue::OpenRulesBikes)
        .op("OpenStuntBikes", &MainManue::OpenStuntBikes)
        .op("OpenFreeBikes", &MainManue::OpenFreeBikes)
        .op("BackOfLevelSelection", &MainManue::BackOfLevelSelection)
        .op("BackToMainMenu", &MainManue::BackToMainMenu)
        .op("SettingPanel", &MainManue::SettingPanel)
        .op("CustomizationPanel", &MainManue::CustomizationPanel)
        .op("OpenCharacterCustomization", &MainManue::OpenCharacterCustomization)
        .op("OpenBikeCustomization", &MainManue::OpenBikeCustomization)
        .op("OpenBikeSelection", &MainManue::OpenBikeSelection)
        .op("OpenCharacterSelection", &MainManue::OpenCharacterSelection)
        .op("BikeSelectionClicked", &MainManue::BikeSelectionClicked)
        .op("CharacterSelectionClicked", &MainManue::CharacterSelectionClicked)
        .op("OpenDailyReward", &MainManue::OpenDailyReward)
        .op("CloseDailyReward", &MainManue::CloseDailyReward)
        .op("DisableDailyRewardsPanel", &MainManue::DisableDailyRewardsPanel)
        .op("SetCoins", static_cast<void (MainManue::*)()>(&MainManue::SetCoins))
        .op("SetCoins", static_cast<void (MainManue::*)(int)>(&MainManue::SetCoins))
        .op("UpdateCoins", &MainManue::UpdateCoins)
        .op("LoadingBar", &MainManue::LoadingBar)
        .op("ShowRewardedAd", &MainManue::ShowRewardedAd);
}

} // namespace game
