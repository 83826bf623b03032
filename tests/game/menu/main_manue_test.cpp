// The main-menu controller in a menu scene built in code: first-run values, the coin display,
// panel switching, the mode choice handed to the ride, the daily-reward countdown and the loading
// bar's asynchronous load of the riding scene.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/game_constants.h"
#include "game/menu/main_manue.h"
#include "game/menu/register_menu_types.h"
#include "kits/ads/ad_agent.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/dailyreward/daily_reward_buttons.h"

#include "tests/game/crash_at_commit.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using namespace engine;
using game::GameConstants;
using game::MainManue;

// The calendar's clock is pinned to this value, so claim stamps and countdowns can be compared
// exactly: a claim made in a test is saved as this number, and kNow - 60 means a minute ago.
constexpr std::int64_t kNow = 1'800'000'000;

// The menu scene is rebuilt by buildMenu on each load of "MainMenu", which also points menu and
// calendar at the new objects, so pointers copied before a reload must not be used after it. A
// test that needs a played save writes its store values before start(), because the first-run
// values are filled in as the menu starts.
class MenuTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game::registerMenuTypes();
        kits::registerDailyRewardTypes();
        kits::ads::AdAgent::shared().reset();
        kits::analytics::AnalyticsAgent::shared().reset();
        // The instance and the GameConstants values are static and outlive a test's world. Without
        // this reset a controller could find one left by an earlier test and remove itself as the
        // second.
        MainManue::instance = nullptr;
        GameConstants::freemode = 0;
        GameConstants::currentSelectedMode = 0;
        scenes.scenes["MainMenu"] = [this](World&) { buildMenu(); };
        // The ride is only a marker object, enough to prove that the asynchronous load reached its
        // scene.
        scenes.scenes["GamePlayFinal"] = [](World& w) { w.createObject("RideMarker"); };
        world.setSceneProvider(&scenes);
    }
    void TearDown() override {
        MainManue::instance = nullptr;
        GameConstants::freemode = 0;
        GameConstants::currentSelectedMode = 0;
        kits::ads::AdAgent::shared().reset();
        GameTest::TearDown();
    }

    SceneObject* ui(const char* name, bool active = true) {
        SceneObject* o = world.createObject(name);
        o->setActive(active);
        return o;
    }
    // Only the first object starts active, for example RuleBike0 on and RuleBike1 off. Showing a
    // group must therefore switch the second on and hiding it must switch the first off, so a
    // group left alone fails either check.
    std::vector<Ref<SceneObject>> group(const char* prefix) {
        std::vector<Ref<SceneObject>> out;
        for (int i = 0; i < 2; ++i)
            out.emplace_back(ui((std::string(prefix) + std::to_string(i)).c_str(), i == 0));
        return out;
    }

    /// The menu scene as authored: panels, sliders, texts, the calendar; the controller last.
    void buildMenu() {
        // The controller is built detached so that all its references are set before it goes live.
        // It shows, hides and fills these objects at creation, so attach has to stay the last step
        // on the scene.
        auto detached = world.createDetached("MainManue");
        MainManue* m = detached->addComponent<MainManue>();
        m->ruleBikeObjs = group("RuleBike");
        m->stuntBikeObjs = group("StuntBike");
        m->freeBikesObj = group("FreeBike");
        m->fixedTouch = ui("FixedTouch");
        // The main panel is authored hidden and the settings shown, the opposite of what the
        // controller must make of them, so the panel test sees its work and not the authored
        // state.
        m->mainManue = ui("MainPanel", false);
        m->Setting = ui("Settings")->addComponent<Image>();
        m->Stunt_LSelection = ui("StuntLevels");
        m->Rules_LSelection = ui("RulesLevels");
        m->bikeSelection = ui("BikeSelection", false);
        m->characterSelection = ui("CharacterSelection", false);
        m->loading = ui("Loading", false);
        m->fillbar = ui("FillBar")->addComponent<Image>();
        // Neither empty nor full, so the 0 expected when loading begins cannot be just the
        // authored value.
        m->fillbar->fillAmount = 0.3f;
        m->soundControl = ui("SoundSlider")->addComponent<Slider>();
        m->soundMusic = ui("MusicSlider")->addComponent<Slider>();
        m->coinsSave_MainMenu_text = ui("Coins")->addComponent<Text>();
        m->SelecteCosutmizationOptions = ui("CustomizationOptions", false);
        m->CharacterCustomizationPanel = ui("RiderOutfit", false);
        m->BikeCustomizationPanel = ui("BikePaint", false);
        m->BikeSelectionWindow = ui("BikeWindow", false);
        m->CharacterSelectionWindow = ui("CharacterWindow");
        m->RewardClaimedUI = ui("RewardClaimed", false);
        m->newBikeSelectionObj = ui("NewBikeSelection");
        m->timerTEXT = ui("Timer")->addComponent<Text>();
        // A text no countdown produces; finding it unchanged means that the controller wrote
        // nothing.
        m->timerTEXT->text = "--";
        SceneObject* daily = ui("DailyReward", false);
        calendar = daily->addComponent<kits::DailyRewardButtons>();
        calendar->clock = [] { return kNow; };
        m->DailyReward = daily;
        world.attach(std::move(detached));
        // The world owns the controller; this is a plain pointer, valid until the next scene
        // change.
        menu = m;
    }

    // Loads the scene at once and runs one frame, so both creation and the first update have
    // happened on return. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void start() {
        std::string error;
        ASSERT_TRUE(world.loadSceneNow("MainMenu", error)) << error;
        frames(1);
    }
    // Steps of 0.02 s, so five frames make the 0.1 s after which the calendar is hidden.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(0.02);
    }
    // Reads the object's own flag, whatever its parents' state. The name must exist in the current
    // scene, because the found object is used directly.
    bool active(const char* name) const { return world.find(name)->activeSelf(); }
    // An empty string stands for no event at all, which is how the tables below express a choice
    // that logs nothing.
    std::string lastEvent() const {
        const auto& events = kits::analytics::AnalyticsAgent::shared().events();
        return events.empty() ? "" : events.back().name;
    }

    MainManue* menu = nullptr;
    kits::DailyRewardButtons* calendar = nullptr;
};

TEST_F(MenuTest, FirstRunWritesTheDefaultsOnceAndShowsTheBalance) {
    start();
    EXPECT_EQ(store.getInt("First"), 1);
    // The fallback of -1 tells a stored 0 from a missing key; with a fallback of 0 this would pass
    // even if nothing had been written.
    EXPECT_EQ(store.getInt("RulesLevel", -1), 0);
    EXPECT_EQ(store.getInt("StuntLevel", -1), 0);
    EXPECT_EQ(store.getInt("CheckPointLvl", -1), 0);
    EXPECT_EQ(store.getInt("SpeedCheck"), 1);
    EXPECT_EQ(store.getInt("SelectedChar", -1), 0);
    EXPECT_FLOAT_EQ(store.getFloat("Sound"), 1.0f);
    EXPECT_FLOAT_EQ(store.getFloat("Music"), 1.0f);
    EXPECT_EQ(store.getInt("Coins"), 500);
    EXPECT_EQ(store.getInt("SelectedMode"), 1);
    for (const char* untouched : {"SelectedBike", "SelectedLevel", "Car0", "CutScene"})
        EXPECT_FALSE(store.hasKey(untouched)) << untouched << " is not a first-run value";
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "500");
    EXPECT_EQ(menu->coinsSaveMain_Manue, 500);
    EXPECT_FLOAT_EQ(menu->soundControl->value, 1.0f);

    // Back in the menu after playing: nothing is reset.
    store.setInt("Coins", 42);
    store.setInt("RulesLevel", 3);
    store.setInt("SpeedCheck", 4);
    store.setInt("SelectedMode", 0);
    // The reload builds a new controller on the same store, with "First" already 1. Each value set
    // above differs from its first-run value, so a second round of defaults would show.
    ASSERT_TRUE(world.loadScene("MainMenu"));
    frames(1);
    EXPECT_EQ(store.getInt("Coins"), 42);
    EXPECT_EQ(store.getInt("RulesLevel"), 3);
    EXPECT_EQ(store.getInt("SpeedCheck"), 4);
    EXPECT_EQ(store.getInt("SelectedMode"), 0);
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "42");
}

TEST_F(MenuTest, ASaveThatLostFirstKeepsItsProgress) {
    // "First" gone from a played save (a damaged row): the first-run values fill only what is missing.
    store.setInt("Coins", 4200);
    store.setInt("RulesLevel", 7);
    store.setFloat("Sound", 0.25f);
    start();
    EXPECT_EQ(store.getInt("First"), 1);
    EXPECT_EQ(store.getInt("Coins"), 4200);
    EXPECT_EQ(store.getInt("RulesLevel"), 7);
    EXPECT_FLOAT_EQ(store.getFloat("Sound"), 0.25f);
    // Music was not in the save, so it gets its first-run value, while Sound, which was there,
    // keeps 0.25.
    EXPECT_FLOAT_EQ(store.getFloat("Music"), 1.0f);
    EXPECT_EQ(store.getInt("SpeedCheck"), 1);
}

TEST_F(MenuTest, SlidersStartFromTheSavedLevelsAndAreSavedEveryFrame) {
    // Marks the save as already played, so the levels read below come from the store and not from
    // the first-run values.
    store.setInt("First", 1);
    store.setFloat("Sound", 0.25f);
    store.setFloat("Music", 0.75f);
    start();
    EXPECT_FLOAT_EQ(menu->soundControl->value, 0.25f);
    EXPECT_FLOAT_EQ(menu->soundMusic->value, 0.75f);
    menu->soundControl->setValue(0.5f);
    menu->soundMusic->setValue(0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(store.getFloat("Sound"), 0.5f);
    // Zero is a legal volume. The fallback of 1 makes the check fail if the key is missing, so a
    // muted slider has to be really saved as 0.
    EXPECT_FLOAT_EQ(store.getFloat("Music", 1.0f), 0.0f);
}

TEST_F(MenuTest, ReturningToTheMenuClearsFreeRideBeforeAnyButton) {
    start();
    menu->OpenFreeMode();
    ASSERT_EQ(GameConstants::freemode, 1);
    // The free-ride flag is static and survives the scene change, so only the new menu's start can
    // clear it. Left at 1, it would carry over into a ride chosen afterwards by another way.
    ASSERT_TRUE(world.loadScene("MainMenu"));
    frames(1);
    EXPECT_EQ(GameConstants::freemode, 0);
    EXPECT_EQ(store.getInt("SelectedMode"), 2) << "the saved mode is the menu's to change, not its start's";
}

TEST_F(MenuTest, ASecondControllerRemovesItself) {
    start();
    MainManue* first = menu;
    auto other = world.createDetached("Other");
    other->addComponent<MainManue>();
    // Attached to the running menu, where the first controller already holds the instance. The
    // newcomer must give way with its whole object, not just its component, and leave the instance
    // alone.
    world.attach(std::move(other));
    frames(1);
    EXPECT_EQ(MainManue::instance.get(), first);
    EXPECT_EQ(world.find("Other"), nullptr);
}

TEST_F(MenuTest, ModeChoicesWriteTheSelectionAndOpenTheirBikes) {
    // The saved mode lives in the store and the current mode in a static, and they may differ:
    // free ride saves 2 but sets the current mode to 0. The third mode also saves 2, so the
    // freemode flag is what tells the two apart.
    struct Case {
        const char* name;
        std::function<void(MainManue&)> press;
        int savedMode, currentMode, freemode;
        const char* shownGroup; // bike group shown, or null when the bike screen stays closed
        const char* event;
    };
    const Case cases[] = {
        {"rules", [](MainManue& m) { m.SelectMode(0); }, 0, 0, 0, "RuleBike", "Rules Follow Selected"},
        {"stunt", [](MainManue& m) { m.SelectMode(1); }, 1, 1, 0, "StuntBike", "Stunt Mode Selected"},
        {"third", [](MainManue& m) { m.SelectMode(2); }, 2, 2, 0, nullptr, ""},
        {"free ride", [](MainManue& m) { m.OpenFreeMode(); }, 2, 0, 1, "FreeBike", "Free Mode Selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the menu starts, so the third mode's empty event also shows that starting
        // the menu logs nothing.
        kits::analytics::AnalyticsAgent::shared().reset();
        start();
        // Both statics are set to values the case does not expect, the opposite flag and a mode
        // that does not exist, so a choice that forgets to write one of them fails.
        GameConstants::freemode = 1 - c.freemode;
        GameConstants::currentSelectedMode = 9;
        c.press(*menu);
        EXPECT_EQ(store.getInt("SelectedMode"), c.savedMode);
        EXPECT_EQ(GameConstants::currentSelectedMode, c.currentMode);
        EXPECT_EQ(GameConstants::freemode, c.freemode);
        EXPECT_FALSE(active("MainPanel"));
        EXPECT_FALSE(active("FixedTouch"));
        EXPECT_EQ(active("BikeSelection"), c.shownGroup != nullptr);
        EXPECT_EQ(lastEvent(), c.event);
        // A choice shows the whole of its group and hides the other two. For "rules", RuleBike0
        // and RuleBike1 must be on and the four others off, although the first bike of each group
        // was authored on.
        if (c.shownGroup) {
            for (const char* group : {"RuleBike", "StuntBike", "FreeBike"})
                for (const char* i : {"0", "1"})
                    EXPECT_EQ(active((std::string(group) + i).c_str()), group == std::string(c.shownGroup))
                        << group << i;
        }
    }
}

TEST_F(MenuTest, SelectModeHidesOnlyTheOtherLevelPanel) {
    start();
    // Both level panels are authored open. Mode 2 closes the rules panel and leaves the stunt one
    // up, so the stunt panel is still open for mode 0 to close.
    menu->SelectMode(2);
    EXPECT_FALSE(active("RulesLevels"));
    EXPECT_TRUE(active("StuntLevels"));
    menu->SelectMode(0);
    EXPECT_FALSE(active("StuntLevels"));
}

TEST_F(MenuTest, AnUnknownModeOnlyHidesTheTouchArea) {
    start();
    // Puts the main panel and the touch area up first, so that whatever is hidden afterwards was
    // hidden by the unknown mode. The saved mode stays at 1, the first-run value.
    menu->BackToMainMenu();
    menu->SelectMode(7);
    EXPECT_EQ(store.getInt("SelectedMode"), 1);
    EXPECT_TRUE(active("MainPanel"));
    EXPECT_FALSE(active("FixedTouch"));
    EXPECT_FALSE(active("BikeSelection"));
}

TEST_F(MenuTest, PanelsSwitchAsTheButtonsSay) {
    auto& ads = kits::ads::AdAgent::shared();
    kits::ads::Simulation fills;
    fills.interstitialFills = true;
    fills.bannerFills = true;
    // The simulated fills have to be in place before the scene starts, because the menu asks for
    // its interstitial while starting, and that request would otherwise go unfilled.
    ads.setSimulation(fills);
    ads.loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
    start();
    EXPECT_TRUE(active("MainPanel")) << "the main panel shows at creation";
    EXPECT_FALSE(active("Settings")) << "settings start hidden";
    ASSERT_TRUE(ads.isInterstitialReady()) << "the menu loads an interstitial before its first frame";

    menu->OpenCharacterSelection();
    EXPECT_EQ(ads.counters().interstitialsShown, 0) << "the rider screen never shows an interstitial";
    EXPECT_TRUE(active("CharacterSelection"));
    EXPECT_FALSE(active("MainPanel"));

    menu->OpenBikeSelection();
    // The count is still 0 after the rider screen, so this 1 belongs to the bike screen alone.
    EXPECT_EQ(ads.counters().interstitialsShown, 1);
    EXPECT_TRUE(active("BikeSelection"));
    EXPECT_FALSE(active("CharacterSelection"));

    menu->BikeSelectionClicked();
    EXPECT_TRUE(active("BikeWindow"));
    EXPECT_FALSE(active("CharacterWindow"));
    menu->CharacterSelectionClicked();
    EXPECT_TRUE(active("CharacterWindow"));
    EXPECT_FALSE(active("BikeWindow"));

    // Loads another interstitial so that the settings panel has one to show; the one loaded at
    // start was shown by the bike screen.
    ads.loadInterstitial();
    menu->SettingPanel();
    EXPECT_EQ(ads.counters().interstitialsShown, 2);
    EXPECT_FALSE(ads.isBannerVisible());
    EXPECT_TRUE(active("Settings"));

    menu->BackToMainMenu();
    EXPECT_TRUE(active("MainPanel"));
    EXPECT_FALSE(active("Settings"));
    EXPECT_TRUE(ads.isBannerVisible()) << "leaving settings brings the banner back";
    // Both level panels have been open since the scene was built, as no mode was chosen, so the
    // way back really has to close them.
    for (const char* closed : {"BikeSelection", "CharacterSelection", "StuntLevels", "RulesLevels"})
        EXPECT_FALSE(active(closed)) << closed;
    EXPECT_TRUE(active("FixedTouch"));

    menu->CustomizationPanel();
    EXPECT_TRUE(active("CustomizationOptions"));
    menu->OpenBikeCustomization();
    EXPECT_FALSE(active("CustomizationOptions"));
    EXPECT_TRUE(active("BikePaint"));
    menu->OpenCharacterCustomization();
    EXPECT_TRUE(active("RiderOutfit"));

    // The way back to the main menu closed this panel, so it is opened by hand to give the next
    // call something to close.
    world.find("RulesLevels")->setActive(true);
    menu->BackOfLevelSelection();
    EXPECT_FALSE(active("RulesLevels"));
    EXPECT_TRUE(active("BikeSelection"));
}

TEST_F(MenuTest, TheCalendarFlashesAtCreationAndOpensAndClosesWithTheBanner) {
    auto& ads = kits::ads::AdAgent::shared();
    kits::ads::Simulation fills;
    fills.bannerFills = true;
    ads.setSimulation(fills);
    ads.loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Top);
    std::string error;
    // Loads without start(), whose extra frame would count towards the 0.1 s measured here.
    ASSERT_TRUE(world.loadSceneNow("MainMenu", error));
    EXPECT_TRUE(active("DailyReward")) << "up at creation so its buttons come alive";
    // Four frames are 0.08 s, still inside the flash; two more make 0.12 s, past its end. The
    // frame that lands right on 0.1 s is not checked, since summed steps may fall a hair to either
    // side.
    frames(4);
    EXPECT_TRUE(active("DailyReward"));
    frames(2);
    EXPECT_FALSE(active("DailyReward")) << "hidden 0.1 s later";

    menu->OpenDailyReward();
    EXPECT_TRUE(active("DailyReward"));
    EXPECT_FALSE(ads.isBannerVisible());
    menu->CloseDailyReward();
    EXPECT_FALSE(active("DailyReward"));
    EXPECT_TRUE(ads.isBannerVisible());
}

TEST_F(MenuTest, TheCountdownShownIsTheFirstUnclaimedRewardAfterClaimedOnes) {
    struct Case {
        // One flag per reward: 1 is claimed and 0 is open. The search passes over the leading 1s
        // and shows the reward it stops at only if that flag is 0. So {1, 0, 2, ...} gives button
        // 1, {1, 2, 0, ...} stops at the 2 and shows nothing, and flags after the stopping point
        // do not matter.
        std::array<int, 7> flags;
        int button; // -1: the text stays as it was
    };
    const Case cases[] = {
        {{1, 1, 0, 0, 0, 0, 0}, 2}, {{0, 5, 7, 1, 1, 1, 1}, 0},  {{1, 1, 1, 1, 1, 1, 0}, 6},
        {{1, 0, 2, 0, 0, 0, 0}, 1}, {{1, 1, 1, 1, 1, 1, 1}, -1}, {{1, 2, 0, 0, 0, 0, 0}, -1},
    };
    // Indexed by button. The first key carries no number, and the spelling is the one under which
    // claims are saved, so changing it here would cut the test off from the flags.
    const char* keys[] = {"RewardButtoncalaim",  "RewardButton1calaim", "RewardButton2calaim",
                          "RewardButton3calaim", "RewardButton4calaim", "RewardButton5calaim",
                          "RewardButton6calaim"};
    store.setInt("First", 1);
    start();
    // The latest claim a minute ago: every reward still to come reads a different time.
    store.setString("DailyRewardLastClaim", std::to_string(kNow - 60));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.flags));
        for (int i = 0; i < 7; ++i)
            store.setInt(keys[i], c.flags[static_cast<std::size_t>(i)]);
        // Put back for each case, or a case that writes nothing would find the countdown of the
        // one before.
        menu->timerTEXT->text = "--";
        frames(1);
        if (c.button < 0) {
            EXPECT_EQ(menu->timerTEXT->text, "--");
        } else {
            EXPECT_EQ(menu->timerTEXT->text, calendar->remainingTimeText(c.button));
            // The neighbouring reward must read a different time, otherwise the equality above
            // could hold for the wrong button. Button 6 has no successor, so it is compared with
            // button 5.
            EXPECT_NE(menu->timerTEXT->text,
                      calendar->remainingTimeText(c.button + (c.button == 6 ? -1 : 1)));
        }
    }
}

TEST_F(MenuTest, ADailyClaimIsSavedWithItsCoinsWhenTheGameDiesAtAnyCommit) {
    start();
    // The first reward pays through the menu, as the shipped calendar does.
    const int amount = 100;
    calendar->buttons.resize(1);
    calendar->buttons[0].amount = amount;
    // The listener names SetCoins by its registered name and brings no amount of its own; the 100
    // comes from the button.
    calendar->onClaim.push_back({engine::Ref<SceneObject>(&menu->object()), "MainManue", "SetCoins", {}});
    // The three keys have to change together. Coins saved without the claim flag could be paid
    // again, and a flag saved without the coins would lose the reward.
    gametest::expectAllOrNothing(
        {{"Coins", 500}},
        {{"Coins", 500 + amount}, {"RewardButtoncalaim", 1}, {"DailyRewardLastClaim", std::to_string(kNow)}},
        [&] { calendar->claim(0); });
}

// A daily claim whose save fails, at any of its writes, is undone with its payment: the reward shows open
// again, the balance as saved, and no claimed panel.
TEST_F(MenuTest, ADailyClaimThatCannotBeSavedIsShownOpenWithTheCoinsAsSaved) {
    start();
    calendar->buttons.resize(1);
    calendar->buttons[0].amount = 100;
    calendar->buttons[0].timeText = ui("RewardTime")->addComponent<Text>();
    calendar->onClaim.push_back({engine::Ref<SceneObject>(&menu->object()), "MainManue", "SetCoins", {}});
    // Returns how many failing writes were tried; the last callback judges the state left after
    // each.
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 500}},
        [&] {
            // Closes the claimed panel and redraws the balance, so a panel or text left by the
            // previous round cannot pass for this one's.
            menu->UpdateCoins();
            calendar->claim(0);
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            // Whether the claim went through is read from the file, and everything else must agree
            // with it: 600 coins, the claimed text and the panel up, or 500 coins, an open reward
            // and no panel. A mixture is the failure looked for.
            const bool claimed = file.getInt("RewardButtoncalaim") == 1;
            EXPECT_EQ(file.getInt("Coins"), claimed ? 600 : 500);
            EXPECT_EQ(game.getInt("RewardButtoncalaim"), file.getInt("RewardButtoncalaim"));
            EXPECT_EQ(menu->coinsSave_MainMenu_text->text, std::to_string(file.getInt("Coins")));
            EXPECT_EQ(calendar->buttons[0].timeText->text, claimed ? calendar->claimedText : "00:00:00");
            EXPECT_EQ(active("RewardClaimed"), claimed);
        });
    // Makes sure that failures were really injected; with none, the checks above would prove
    // nothing about them.
    EXPECT_GE(points, 2);
    RecordProperty("fault points", points);
}

TEST_F(MenuTest, ARewardIsPaidAndShownAtOnce) {
    start();
    // Called by name with an integer, the way a reward's listener reaches it, so renaming the
    // operation breaks this test as it would the scenes that bind it.
    ASSERT_TRUE(menu->callOperation("SetCoins", 100)) << "rewards bind SetCoins with their amount";
    EXPECT_EQ(store.getInt("Coins"), 600);
    EXPECT_TRUE(active("RewardClaimed"));
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "600") << "the balance behind the claimed panel";

    menu->UpdateCoins();
    EXPECT_FALSE(active("RewardClaimed"));
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "600");
    EXPECT_EQ(menu->coinsSaveMain_Manue, 600) << "the display follows the wallet";
}

TEST_F(MenuTest, RewardedAdThatIsNotThereSaysSo) {
    start();
    // The ad agent was reset in SetUp and no fills are simulated, so there is no rewarded video to
    // show and the only trace is the log line.
    menu->ShowRewardedAd();
    EXPECT_TRUE(log::contains("Rewarded video is not available."));
}

TEST(MenuLoading, BikeEventsAndBarFill) {
    // The bike's index picks the mode: up to 4 is rules, 5 to 9 stunt, 10 to 14 free ride, and 15
    // has no event. Both ends of each range are listed. The names are compared to the letter,
    // including the space at the end.
    const std::pair<int, const char*> events[] = {
        {-1, "Rules Bike -1Selected "},     {0, "Rules Bike 0Selected "},       {3, "Rules Bike 3Selected "},
        {4, "Rules Bike 4Selected "},       {5, "Stunt Bike 5Selected "},       {9, "Stunt Bike 9Selected "},
        {10, "Free Mode Bike 10Selected "}, {14, "Free Mode Bike 14Selected "}, {15, ""},
    };
    for (auto [bike, name] : events)
        EXPECT_EQ(MainManue::bikeEvent(bike), name) << bike;
    // The fill is the progress divided by 0.9 and held between 0 and 1: 0.45 / 0.9 gives 0.5,
    // while 1.0 / 0.9 would be about 1.11 and is cut to 1.
    const std::pair<float, float> fills[] = {
        {0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {-0.1f, 0.0f}};
    for (auto [progress, fill] : fills)
        EXPECT_FLOAT_EQ(MainManue::loadingFill(progress), fill) << progress;
}

TEST_F(MenuTest, LoadingBarLoadsTheRideBehindTheProgressBar) {
    start();
    // The last bike that has an event and the first that has none; the ride must load for both.
    for (int bike : {14, 15}) {
        SCOPED_TRACE(bike);
        kits::analytics::AnalyticsAgent::shared().reset();
        // The first round ended in the riding scene, where the old menu is gone. Reloading sets
        // menu to a live controller before it is used again.
        if (bike == 15) {
            ASSERT_TRUE(world.loadScene("MainMenu"));
            frames(1);
        }
        store.setInt("SelectedBike", bike);
        menu->LoadingBar();
        EXPECT_EQ(lastEvent(), bike == 14 ? "Free Mode Bike 14Selected " : "");
        EXPECT_TRUE(active("Loading"));
        EXPECT_FLOAT_EQ(menu->fillbar->fillAmount, 0.0f) << "nothing read yet";
        frames(1);
        // Has to stop the test on failure: once the scene has changed, the menu and its bar no
        // longer exist and the next line would read a destroyed object.
        ASSERT_EQ(world.sceneName(), "MainMenu");
        EXPECT_FLOAT_EQ(menu->fillbar->fillAmount, 1.0f) << "a scene read shows 0.9, a full bar";
        // The scene is read in one frame and entered in the next, which leaves the full bar
        // visible for a frame.
        frames(1);
        EXPECT_EQ(world.sceneName(), "GamePlayFinal");
        EXPECT_NE(world.find("RideMarker"), nullptr);
        EXPECT_EQ(MainManue::instance.get(), nullptr) << "the menu went with its scene";
    }
}

} // namespace
