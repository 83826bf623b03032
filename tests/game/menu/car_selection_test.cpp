// The bike screen: the starting bikes, the mode's first bike on every opening, what a bike not
// owned shows, buying with coins, stepping through the bikes, and the select button per mode.
#include "game/menu/car_selection.h"
#include "selection_fixture.h"

#include "engine/ui/graphics.h"
#include "tests/game/crash_at_commit.h"

namespace {

using namespace selectiontest;
using game::CarSelectionScript;
using game::GameConstants;

// Length of each per-bike list built here. The lists run in parallel: index n is the same bike in
// the models, locks, outlines and info scripts.
constexpr int kBikes = 15;

// A test writes its saved values to the store, calls build(), drives the screen through its public
// methods, then reads back the store and the named objects. build() does not set SelectedMode, so
// a test has to save it first: the screen picks its opening bike from it.
class BikeScreenTest : public SelectionTest {
protected:
    /// The screen as authored: 15 bikes priced 100 × n with stats n/20, the three mode groups,
    /// and a BikeSelection beside the controller.
    void build() {
        // The holder stays detached while its fields are filled, so the screen meets a complete
        // set of references when attach() puts it into the world.
        auto holder = world.createDetached("BikeScreen");
        screen = holder->addComponent<CarSelectionScript>();
        holder->addComponent<game::BikeSelection>();
        CarSelectionScript& s = *screen;
        s.bikeModels = objects("Model", kBikes, true);
        s.locked_icon = objects("LockIcon", kBikes);
        s.seleceted_outline = objects("Outline", kBikes);
        for (int i = 0; i < kBikes; ++i) {
            auto* info = object("Info" + std::to_string(i))->addComponent<game::CarInfoScript>();
            info->carIndx = i;
            // The purchase tests count on these prices: bike 2 costs 200, bike 3 costs 300 and
            // bike 8 costs 800.
            info->price = 100 * i;
            // Each stat has its own divisor, so a bar fed from the wrong stat shows a wrong value.
            // Bike 4 gives 0.2, 0.1, about 0.067 and 0.05.
            info->control = static_cast<float>(i) / 20.0f;
            info->brake = static_cast<float>(i) / 40.0f;
            info->speed = static_cast<float>(i) / 60.0f;
            info->MaxPower = static_cast<float>(i) / 80.0f;
            s.bikeInfoScripts.emplace_back(info);
        }
        s.controlFillBar = object("Control")->addComponent<engine::Image>();
        s.brakeFillBar = object("Brake")->addComponent<engine::Image>();
        s.speedFillBar = object("Speed")->addComponent<engine::Image>();
        s.MaxPowerFillBar = object("Power")->addComponent<engine::Image>();
        s.price = object("Price")->addComponent<engine::Text>();
        s.buyButton = object("Buy");
        // Made hidden, as are NotEnough, CoinShop and PaintEntry, so finding one of them shown
        // means the screen turned it on.
        s.selectButton = object("Select", false);
        s.priceBar = object("PriceBar");
        s.notEnoughCoin = object("NotEnough", false);
        s.IAP_CoinUI = object("CoinShop", false);
        s.SpecsPanel = object("Specs");
        s.bikeCustomizationPanel = object("PaintEntry", false);
        // Not the selectButton set above: the two fields differ only in the case of the first
        // letter and hold different objects.
        s.SelectButton = object("PaintSelect");
        s.WheelPanel = object("Wheels");
        s.ColorPanel = object("Colours");
        s.TexturePanel = object("Textures");
        // The order of this list matters, because SelectedMode is used as the index: 0 is Rules, 1
        // is Stunt, 2 is Free. The child named First starts hidden so that a test can see the
        // opening show it.
        for (const char* mode : {"Rules", "Stunt", "Free"}) {
            auto* bikes = object(std::string(mode) + "Bikes");
            object(std::string(mode) + "First", false, bikes);
            s.BikesAndPanels.push_back({bikes, object(std::string(mode) + "Buttons")});
        }
        // Ownership passes to the world here; `screen` remains as a plain pointer for the tests.
        world.attach(std::move(holder));
        // Lets a first moment pass, so tests look at the screen after its opening work and not
        // halfway through it.
        run(0.02);
    }
    // The name must be one that exists in the world, since the result of find() is used directly.
    // Hidden objects are found too, which the checks for false depend on.
    bool active(const char* name) const { return world.find(name)->activeSelf(); }
    float bar(const char* name) const { return world.find(name)->getComponent<engine::Image>()->fillAmount; }

    // Null until build() has run; the world owns the component.
    CarSelectionScript* screen = nullptr;
};

TEST_F(BikeScreenTest, CreationGrantsTheStartingBikesForGood) {
    // Shows that the fixture did not save the key itself, so the value found after build() comes
    // from the screen.
    EXPECT_FALSE(store.hasKey("Car0"));
    store.setInt("SelectedMode", 0);
    build();
    for (const char* k : {"Car0", "Car5", "Car10"})
        EXPECT_EQ(store.getInt(k), 1) << k;
    // A lock is hidden exactly where the bike is owned: indices 0, 5 and 10, the first bike of
    // each mode.
    EXPECT_EQ(shown(screen->locked_icon), std::vector<bool>({false, true, true, true, true, false, true, true,
                                                             true, true, false, true, true, true, true}));
    EXPECT_FALSE(active("Buy"));
    EXPECT_FALSE(active("NotEnough"));
}

struct OpeningCase {
    int mode;
    // Five bikes apart per mode: 0, 5 and 10.
    int firstBike;
    const char* group;
};

class BikeOpeningTest : public BikeScreenTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(BikeOpeningTest, EveryOpeningStartsOnTheModesFirstBikeSelected) {
    const OpeningCase& c = GetParam();
    store.setInt("SelectedMode", c.mode);
    store.setInt("Car7", 1);
    store.setInt("SelectedBike", 7); // owned and chosen last time: the opening still resets it
    build();
    // The saved choice, the screen's own index and the shared preview index have to agree after
    // opening; bike 7 must be gone from each of them.
    EXPECT_EQ(store.getInt("SelectedBike"), c.firstBike);
    EXPECT_EQ(screen->currentBikee, c.firstBike);
    EXPECT_EQ(GameConstants::currentPreviewVehicle, c.firstBike);
    EXPECT_EQ(shown(screen->bikeModels), only(kBikes, c.firstBike));
    EXPECT_EQ(shown(screen->seleceted_outline), only(kBikes, c.firstBike));
    EXPECT_TRUE(active("Select"));
    EXPECT_TRUE(active("PaintEntry"));
    // Walks the three entries so that the groups and button panels of the other two modes are
    // checked as hidden, not just the chosen one as shown.
    for (int m = 0; m < 3; ++m) {
        const auto& entry = screen->BikesAndPanels[static_cast<std::size_t>(m)];
        EXPECT_EQ(entry.ModeBikes->activeSelf(), m == c.mode);
        EXPECT_EQ(entry.ModeSelectionPanel->activeSelf(), m == c.mode);
    }
    EXPECT_TRUE(world.find(c.group)->activeSelf()) << "the group's first bike is shown";

    // Closed on a bike only previewed (not owned): the showroom is left on the selected bike.
    screen->CarClicked(8);
    // Deactivating the object is how the screen is closed here. Bike 8 is not owned in these
    // cases, so its model must give way to the selected bike.
    screen->object().setActive(false);
    EXPECT_EQ(shown(screen->bikeModels), only(kBikes, c.firstBike));
    screen->object().setActive(true);
    EXPECT_EQ(store.getInt("SelectedBike"), c.firstBike);
}

INSTANTIATE_TEST_SUITE_P(Modes, BikeOpeningTest,
                         ::testing::Values(OpeningCase{0, 0, "RulesFirst"}, OpeningCase{1, 5, "StuntFirst"},
                                           OpeningCase{2, 10, "FreeFirst"}));

TEST_F(BikeScreenTest, ABikeNotOwnedShowsItsPriceAndStatsAndLeavesTheSelection) {
    // Mode 0 opens on bike 0, so a SelectedBike still at 0 after the click on bike 4 proves that a
    // preview does not save a choice.
    store.setInt("SelectedMode", 0);
    build();
    screen->CarClicked(4);
    EXPECT_EQ(store.getInt("SelectedBike"), 0);
    EXPECT_TRUE(active("Buy"));
    EXPECT_FALSE(active("Select"));
    EXPECT_TRUE(active("PriceBar"));
    EXPECT_TRUE(active("Specs"));
    EXPECT_FALSE(active("PaintEntry"));
    // Unlike PaintEntry, these three are not made hidden by build(), so it is the preview of an
    // unowned bike that has to hide them.
    for (const char* paint : {"Wheels", "Colours", "Textures"})
        EXPECT_FALSE(active(paint)) << paint;
    EXPECT_EQ(screen->price->text, "400");
    // The float comparison allows for rounding in the last places, which an exact comparison of
    // such quotients might not.
    EXPECT_FLOAT_EQ(bar("Control"), 4.0f / 20.0f);
    EXPECT_FLOAT_EQ(bar("Brake"), 4.0f / 40.0f);
    EXPECT_FLOAT_EQ(bar("Speed"), 4.0f / 60.0f);
    EXPECT_FLOAT_EQ(bar("Power"), 4.0f / 80.0f);
    // currentBike and currentBikee are separate fields; this one must move with the preview as
    // well.
    EXPECT_EQ(screen->currentBike, 4) << "the paint screen's bike follows the bike shown";
}

struct PurchaseCase {
    const char* name;
    // Chosen around the price of bike 3: 300 just covers it and 299 does not.
    int coins;
    bool bought;
};

class BikePurchaseTest : public BikeScreenTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(BikePurchaseTest, TheBalanceMustCoverThePrice) {
    const PurchaseCase& c = GetParam();
    store.setInt("SelectedMode", 0);
    build();
    // Saved after the screen is open, so SetCoins() is called to bring the menu's coin text up to
    // date before the purchase.
    store.setInt("Coins", c.coins);
    menu->SetCoins();
    screen->CarClicked(3);
    screen->PurchaseCar();
    if (c.bought) {
        // The default of -1 tells a saved zero from a missing key. Paying 300 out of 300 must
        // leave a stored 0.
        EXPECT_EQ(store.getInt("Coins", -1), c.coins - 300);
        EXPECT_EQ(store.getInt("Car3"), 1);
        EXPECT_EQ(store.getInt("SelectedBike"), 3) << "a bought bike is selected at once";
        EXPECT_FALSE(screen->locked_icon[3]->activeSelf());
        EXPECT_EQ(menu->coinsSave_MainMenu_text->text, std::to_string(c.coins - 300));
        EXPECT_TRUE(active("Select"));
        EXPECT_FALSE(active("Buy"));
        EXPECT_EQ(lastSound(), "Purchased");
    } else {
        EXPECT_EQ(store.getInt("Coins"), c.coins);
        // Checks for the key and not its value: a refused purchase must not even write a zero.
        EXPECT_FALSE(store.hasKey("Car3"));
        EXPECT_EQ(store.getInt("SelectedBike"), 0);
        EXPECT_TRUE(active("NotEnough"));
        EXPECT_TRUE(active("CoinShop"));
        EXPECT_EQ(lastSound(), "NoMoney");
    }
}

INSTANTIATE_TEST_SUITE_P(Balances, BikePurchaseTest,
                         ::testing::Values(PurchaseCase{"ExactlyThePrice", 300, true},
                                           PurchaseCase{"OneCoinShort", 299, false},
                                           PurchaseCase{"Plenty", 1000, true}),
                         [](const ::testing::TestParamInfo<PurchaseCase>& info) {
                             // The text becomes part of the test's name, so each case needs a
                             // unique name made of letters and digits.
                             return std::string(info.param.name);
                         });

// Two purchases in a row on a disk that fails at one write, or from one write on, for every write they
// make: a purchase that was not saved takes no coins, gives no bike and is shown so.
TEST_F(BikeScreenTest, APurchaseThatCannotBeSavedTakesNoCoinsAndGivesNoBike) {
    store.setInt("SelectedMode", 0);
    build();
    // Takes the starting values, the actions to repeat under each fault, and the check to run
    // afterwards; the check gets the values the game holds and those in the file. The result is
    // the number of fault points tried.
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 1000}},
        [&] {
            // PurchaseCar() without a number buys the bike on show, so each purchase needs its
            // click first.
            screen->CarClicked(3);
            screen->PurchaseCar();
            screen->CarClicked(2);
            screen->PurchaseCar();
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            const int owned3 = file.getInt("Car3");
            const int owned2 = file.getInt("Car2");
            // The owned flags are 0 or 1, so one formula covers each outcome: 1000 with neither
            // bike, 700 with bike 3, 800 with bike 2, 500 with both. Coins that moved without
            // their bike break the equation.
            EXPECT_EQ(file.getInt("Coins"), 1000 - 300 * owned3 - 200 * owned2);
            for (const char* k : {"Coins", "Car3", "Car2", "SelectedBike"})
                EXPECT_EQ(game.getInt(k), file.getInt(k)) << k << ": the game goes on with what was saved";
            // Bike 2 was clicked last, so the buy button reflects that bike alone.
            EXPECT_EQ(screen->buyButton->activeSelf(), owned2 == 0);
        });
    // Guards against an empty pass: if the actions made hardly any writes, the checks above would
    // have proved little.
    EXPECT_GE(points, 4);
    RecordProperty("fault points", points);
}

TEST_F(BikeScreenTest, APurchaseIsSavedWholeWhenTheGameDiesAtAnyCommit) {
    store.setInt("SelectedMode", 0);
    build();
    // Clicked outside the lambda, so that only the purchase itself runs under the simulated crash.
    screen->CarClicked(3);
    // The first set is the state before the purchase and the second the state after it. A crash
    // may leave either one, but no mix such as 700 coins without Car3.
    gametest::expectAllOrNothing({{"Coins", 1000}, {"SelectedBike", 0}},
                                 {{"Coins", 700}, {"Car3", 1}, {"SelectedBike", 3}},
                                 [&] { screen->PurchaseCar(); });
}

// The menu's coin display follows the wallet, so it shows the balance after this variant too.
TEST_F(BikeScreenTest, NumberedPurchaseLeavesTheLockIconsAsTheyWere) {
    store.setInt("SelectedMode", 1);
    build();
    store.setInt("Coins", 900);
    menu->SetCoins();
    // Bike 8 is bought by number without being shown; the mode opened on bike 5. The balance goes
    // from 900 to 100.
    screen->PurchaseCar(8);
    EXPECT_EQ(store.getInt("Coins"), 100);
    EXPECT_EQ(store.getInt("Car8"), 1);
    EXPECT_EQ(store.getInt("SelectedBike"), 8);
    EXPECT_TRUE(screen->locked_icon[8]->activeSelf());
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "100");
    // The lock icons are brought in line with the saved ownership here, which the numbered
    // purchase left undone.
    screen->SetAllCarsInfo();
    EXPECT_FALSE(screen->locked_icon[8]->activeSelf());
}

TEST_F(BikeScreenTest, NextAndPrevStopAtTheEndsOfTheWholeRangeSilently) {
    store.setInt("SelectedMode", 2);
    build();
    screen->CarClicked(14);
    // Clearing the clip makes an empty lastSound() mean that nothing has played since; otherwise
    // the sound of an earlier action could still be there.
    sound->effects->clip = nullptr;
    screen->Next();
    EXPECT_EQ(screen->currentBikee, 14);
    EXPECT_EQ(lastSound(), "");
    screen->Prev();
    EXPECT_EQ(screen->currentBikee, 13);
    EXPECT_EQ(lastSound(), "ButtonClick");

    // Bike 0 lies outside the group of mode 2, which starts at bike 10, so the lower end is tested
    // across the mode boundary.
    screen->CarClicked(0);
    sound->effects->clip = nullptr;
    screen->Prev();
    EXPECT_EQ(screen->currentBikee, 0);
    EXPECT_EQ(lastSound(), "");
    screen->Next();
    EXPECT_EQ(screen->currentBikee, 1) << "the range is every bike, not only the mode's";
}

struct SelectCase {
    int mode;
    const char* levelPanel; // nullptr: the ride starts at once
};

class BikeSelectTest : public BikeScreenTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(BikeSelectTest, SelectLeadsToTheLevelPanelOrStraightToTheRide) {
    const SelectCase& c = GetParam();
    store.setInt("SelectedMode", c.mode);
    build();
    kits::ads::Simulation fills;
    fills.bannerFills = true;
    kits::ads::AdAgent::shared().setSimulation(fills);
    kits::ads::AdAgent::shared().loadBanner(kits::ads::BannerSize::Smart, kits::ads::BannerPosition::Bottom);
    // The banner has to be visible before SelectCar() is called, or finding it hidden afterwards
    // would prove nothing; the assertion below stops the test in that case.
    kits::ads::AdAgent::shared().displayBanner();
    ASSERT_TRUE(kits::ads::AdAgent::shared().isBannerVisible());
    // No bike has index -1, so a match with SelectedBike later shows that SelectCar() wrote the
    // value.
    GameConstants::currentBike = -1;
    sound->effects->clip = nullptr;
    screen->SelectCar();
    EXPECT_EQ(lastSound(), "ButtonClick");
    EXPECT_FALSE(kits::ads::AdAgent::shared().isBannerVisible());
    EXPECT_EQ(GameConstants::currentBike, store.getInt("SelectedBike"));
    // The null check comes first because a std::string must not be built from a null pointer. With
    // no level panel, both panels are expected to be hidden.
    EXPECT_EQ(active("RulesLevels"), c.levelPanel && std::string(c.levelPanel) == "RulesLevels");
    EXPECT_EQ(active("StuntLevels"), c.levelPanel && std::string(c.levelPanel) == "StuntLevels");
    EXPECT_EQ(rideStarted(), c.levelPanel == nullptr);
    EXPECT_TRUE(active("BikeScreen")) << "the bike screen stays under the level panel";
}

INSTANTIATE_TEST_SUITE_P(Modes, BikeSelectTest,
                         ::testing::Values(SelectCase{0, "RulesLevels"}, SelectCase{1, "StuntLevels"},
                                           SelectCase{2, nullptr}));

TEST_F(BikeScreenTest, OutOfRangeSavedValuesFallBackToTheFirstEntryWithAWarning) {
    // Only modes 0 to 2 have an entry; 7 is handled as 0, so bike 0 is the one selected.
    store.setInt("SelectedMode", 7);
    build();
    EXPECT_TRUE(logged("SelectedMode 7"));
    EXPECT_EQ(store.getInt("SelectedBike"), 0) << "a damaged mode opens the rules bikes";

    // Written while the screen is open. Closing it reads the saved bike again to restore the
    // showroom, and that is where the warning and the fallback to bike 0 occur.
    store.setInt("SelectedBike", 99);
    screen->object().setActive(false);
    EXPECT_TRUE(logged("SelectedBike 99"));
    EXPECT_EQ(shown(screen->bikeModels), only(kBikes, 0));
}

} // namespace
