// The rider screen: rider 0 always owned, the showroom rider dressed in the rider shown and back
// in the chosen one when the screen closes, buying and selecting, and the one price text.
#include "game/menu/character_selection.h"
#include "selection_fixture.h"

#include "tests/game/crash_at_commit.h"

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/core/char_textures.h"

namespace {

using namespace selectiontest;
using game::CharacterSelection;
using game::GameConstants;

// Shared length of the model, outline, lock, info and texture lists; an index stands for the same
// rider in each.
constexpr int kRiders = 5;

// Adds to the shared fixture a showroom rider whose materials the screen dresses. Tests save their
// values, call build(), and then compare the store, the screen's objects and worn().
class RiderScreenTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // The pointer is static and so outlasts a test; it is cleared before this test makes its
        // own component.
        game::CharTextures::instance = nullptr;
        dresser = object("Rider")->addComponent<game::CharTextures>();
        // The materials start without any of the rider textures, so worn() finds a rider only
        // after something has dressed the figure.
        dresser->jacketMat = engine::Material::make(engine::Color::white());
        dresser->pantMat = engine::Material::make(engine::Color::white());
        dresser->kneepadMat = engine::Material::make(engine::Color::white());
        for (int i = 0; i < kRiders; ++i) {
            engine::Color c{static_cast<float>(i) / 10.0f, 0.2f, 0.3f, 1.0f};
            // Each rider gets texture objects of its own. worn() compares these objects and not
            // their colours.
            dresser->jackets.push_back(engine::Texture::solid(c));
            dresser->pants.push_back(engine::Texture::solid(c));
            dresser->kneepads.push_back(engine::Texture::solid(c));
        }
    }
    void TearDown() override {
        // Both statics refer to components of this test and must not carry over into the next one.
        game::CharTextures::instance = nullptr;
        CharacterSelection::instance = nullptr;
        SelectionTest::TearDown();
    }
    /// Riders priced 100 × (n + 1), except where `prices` says otherwise.
    void build(std::vector<int> prices = {}) {
        auto holder = world.createDetached("RiderScreen");
        screen = holder->addComponent<CharacterSelection>();
        CharacterSelection& s = *screen;
        s.charModels = objects("RiderModel", kRiders, true);
        s.seleceted_outline = objects("RiderOutline", kRiders);
        s.locked_Imaged = objects("RiderLock", kRiders);
        for (int i = 0; i < kRiders; ++i) {
            auto* info = object("RiderInfo" + std::to_string(i))->addComponent<game::CarInfoScript>();
            info->carIndx = i;
            // A short list overrides only the first riders: with {0, 300}, rider 1 costs 300 and
            // rider 2 falls back to 100 × 3 = 300.
            info->price =
                i < static_cast<int>(prices.size()) ? prices[static_cast<std::size_t>(i)] : 100 * (i + 1);
            s.charInfoScripts.emplace_back(info);
        }
        s.price = object("RiderPrice")->addComponent<engine::Text>();
        s.buyButton = object("RiderBuy");
        s.selectButton = object("RiderSelect", false);
        s.priceBar = object("RiderPriceBar");
        // The screen's own coin text, separate from the one in the main menu; some tests expect
        // the two to be refreshed at different times.
        s.totalCoins = object("RiderCoins")->addComponent<engine::Text>();
        s.IAP_CoinUI = object("RiderCoinShop", false);
        world.attach(std::move(holder));
        run(0.02);
    }
    /// Which rider's textures the showroom rider wears.
    int worn() const {
        // Looks at the jacket alone, so the trousers and kneepads are not checked by this helper.
        for (int i = 0; i < kRiders; ++i)
            if (dresser->jacketMat->mainTexture == dresser->jackets[static_cast<std::size_t>(i)]) return i;
        // No rider's jacket is on the material.
        return -1;
    }
    bool active(const char* name) const { return world.find(name)->activeSelf(); }

    game::CharTextures* dresser = nullptr;
    CharacterSelection* screen = nullptr;
};

TEST_F(RiderScreenTest, FirstRunOwnsRiderZeroAndShowsItSelectable) {
    store.setInt("Coins", 500);
    store.setInt("SelectedChar", 0);
    build();
    // The test never saves Char0, so the 1 must have been written by the screen.
    EXPECT_EQ(store.getInt("Char0"), 1);
    EXPECT_EQ(screen->totalCoins->text, "500");
    EXPECT_EQ(screen->shownRider(), 0);
    EXPECT_EQ(shown(screen->charModels), only(kRiders, 0));
    EXPECT_EQ(shown(screen->seleceted_outline), only(kRiders, 0));
    EXPECT_TRUE(active("RiderSelect"));
    EXPECT_FALSE(active("RiderBuy"));
    EXPECT_FALSE(active("RiderPriceBar"));
    EXPECT_EQ(shown(screen->locked_Imaged), std::vector<bool>({false, true, true, true, true}));
    EXPECT_EQ(worn(), 0);
}

TEST_F(RiderScreenTest, PreviewDressesTheShowroomRiderUntilTheScreenCloses) {
    store.setInt("SelectedChar", 1);
    store.setInt("Char1", 1);
    build();
    // Fixes the starting point: going back to rider 1 on closing means something only if rider 1
    // was worn at first.
    ASSERT_EQ(worn(), 1);
    screen->CarClicked(2);
    EXPECT_EQ(worn(), 2);
    EXPECT_EQ(GameConstants::currentPreviewCharacter, 2);
    EXPECT_TRUE(active("RiderBuy"));
    EXPECT_FALSE(active("RiderSelect"));
    EXPECT_TRUE(active("RiderPriceBar"));
    EXPECT_EQ(store.getInt("SelectedChar"), 1) << "showing a rider does not choose it";
    // Closing the screen undoes the preview: clothes and model return from rider 2 to the saved
    // rider 1.
    screen->object().setActive(false);
    EXPECT_EQ(worn(), 1);
    EXPECT_EQ(shown(screen->charModels), only(kRiders, 1));
}

TEST_F(RiderScreenTest, BuyingWithExactlyThePriceLeavesNothingAndSelectingIsSeparate) {
    // Rider 3 costs 100 × (3 + 1) = 400, exactly this balance.
    store.setInt("Coins", 400);
    build();
    menu->SetCoins();
    screen->CarClicked(3);
    screen->PurchaseCar();
    // With a default of -1, a missing key cannot pass for the zero that must be stored.
    EXPECT_EQ(store.getInt("Coins", -1), 0);
    EXPECT_EQ(store.getInt("Char3"), 1);
    EXPECT_EQ(screen->totalCoins->text, "0");
    EXPECT_EQ(menu->coinsSave_MainMenu_text->text, "0");
    EXPECT_FALSE(screen->locked_Imaged[3]->activeSelf());
    EXPECT_TRUE(active("RiderSelect"));
    EXPECT_EQ(lastSound(), "Purchased");
    EXPECT_EQ(store.getInt("SelectedChar"), 0) << "bought is not chosen";

    // Unlike on the bike screen, a purchase does not change the saved choice; this separate step
    // does.
    screen->SelectChar();
    EXPECT_EQ(store.getInt("SelectedChar"), 3);
    EXPECT_EQ(GameConstants::currentCharacter, 3);
    EXPECT_EQ(lastSound(), "ButtonClick");
}

TEST_F(RiderScreenTest, APurchaseThatCannotBeSavedTakesNoCoinsAndGivesNoRider) {
    build();
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 1000}},
        [&] {
            // The click puts the rider on show and PurchaseCar() then buys that rider: 400 for
            // rider 3, 200 for rider 1.
            screen->CarClicked(3);
            screen->PurchaseCar();
            screen->CarClicked(1);
            screen->PurchaseCar();
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            const int owned3 = file.getInt("Char3");
            const int owned1 = file.getInt("Char1");
            // Holds whichever purchases were saved: 1000, 600, 800 or 400 coins remain.
            EXPECT_EQ(file.getInt("Coins"), 1000 - 400 * owned3 - 200 * owned1);
            for (const char* k : {"Coins", "Char3", "Char1"})
                EXPECT_EQ(game.getInt(k), file.getInt(k)) << k << ": the game goes on with what was saved";
            EXPECT_EQ(screen->totalCoins->text, std::to_string(file.getInt("Coins")));
            // The lock on rider 1 must follow the file, so a failed save leaves it showing.
            EXPECT_EQ(screen->locked_Imaged[1]->activeSelf(), owned1 == 0);
        });
    // Makes sure that enough writes were put to the test for the checks to count.
    EXPECT_GE(points, 4);
    RecordProperty("fault points", points);
}

TEST_F(RiderScreenTest, OneCoinShortChangesNothing) {
    // One less than the 400 that rider 3 costs.
    store.setInt("Coins", 399);
    build();
    screen->CarClicked(3);
    screen->PurchaseCar();
    EXPECT_EQ(store.getInt("Coins"), 399);
    EXPECT_FALSE(store.hasKey("Char3"));
    EXPECT_TRUE(active("RiderCoinShop"));
    EXPECT_EQ(lastSound(), "NoMoney");
    EXPECT_EQ(screen->totalCoins->text, "399");

    // The new balance goes straight into the store. Buying rider 2 for 300 leaves 700 there, while
    // the text keeps the 399 drawn earlier.
    store.setInt("Coins", 1000);
    screen->PurchaseCar(2);
    EXPECT_EQ(store.getInt("Char2"), 1);
    EXPECT_EQ(screen->totalCoins->text, "399") << "the numbered purchase redraws no coin display";
    EXPECT_TRUE(screen->locked_Imaged[2]->activeSelf());
}

TEST_F(RiderScreenTest, ThePriceTextEndsOnTheLastRiderNotOwned) {
    for (int owned : {2, 3})
        store.setInt("Char" + std::to_string(owned), 1);
    // Riders 0, 2 and 3 are owned, leaving 1 at 300 and 4 at 900. One text serves the whole list,
    // so the later unowned rider's price is the one that stays.
    build({0, 300, 500, 700, 900});
    EXPECT_EQ(screen->price->text, "900");
    // With rider 4 owned too, rider 1 is the last one without an owner, and a fresh pass ends on
    // 300.
    store.setInt("Char4", 1);
    screen->SetAllCarsInfo();
    EXPECT_EQ(screen->price->text, "300");
}

TEST_F(RiderScreenTest, TheBarPricesTheRiderOnShow) {
    store.setInt("Char2", 1);
    build({0, 300, 500, 700, 900});
    // The order matters: rider 2 is owned and comes right after rider 3, so the text must stay at
    // 700 and not change to rider 2's own 500.
    for (auto [rider, shown] : {std::pair{1, "300"}, {3, "700"}, {2, "700"}, {4, "900"}}) {
        SCOPED_TRACE(rider);
        screen->CarClicked(rider);
        EXPECT_EQ(screen->price->text, shown) << "an owned rider shows no bar and leaves the text";
    }
}

TEST_F(RiderScreenTest, OutOfRangeSavedRiderFallsBackToRiderZeroWithAWarning) {
    // The riders run from 0 to 4, so 9 matches none of them.
    store.setInt("SelectedChar", 9);
    build();
    EXPECT_TRUE(logged("SelectedChar 9"));
    EXPECT_EQ(screen->shownRider(), 0);
    EXPECT_EQ(worn(), 0);
    EXPECT_EQ(store.getInt("SelectedChar"), 9) << "only the select button writes the choice";
}

} // namespace
