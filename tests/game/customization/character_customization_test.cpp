// The rider outfit screen: the always-owned first items, preview against wear, the wallet rule,
// the worn-item keys (the 0-based "Shoes" beside the 1-based "Shoes" + n ownership flags), and
// worn positions from a damaged store that fall back to the first item.
#include "game/customization/character_customization.h"

#include "tests/game/crash_at_commit.h"
#include "tests/game/customization/customization_fixture.h"

using game::CharacterCustomization;
using game::prefs;

namespace customizationtest {
namespace {

// Runs the outfit screen from its first frame through previewing, wearing, buying and going back,
// and compares the store with what the rider shows. A preview call takes a 0-based position and
// the select call after it the 1-based item number; an owned item is then worn at once, an unowned
// one waits for the buy call. Textured pieces have one material for the preview and one for the
// worn look, while shoes are objects of which the chosen pair is shown. Going back discards
// previews in favour of the saved items.
constexpr int kItems = 3;

// Fills a screen through pointers to its fields, so that the tests can treat the textured pieces
// alike; shoes are handled apart because they have no materials.
class OutfitTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The static pointer lives on between tests, and the first-start test must see it set by
        // its own screen.
        CharacterCustomization::instance = nullptr;
    }

    /// The screen with three items of every piece, each at `price` coins; not yet started.
    CharacterCustomization* makeScreen(int price = 100) {
        auto* s = object("Outfit")->addComponent<CharacterCustomization>();
        for (int p = 0; p < CharacterCustomization::kPieces; ++p) {
            // The three names are pointers into the screen, so the assignments below fill its real
            // fields and not copies.
            auto [texturesOf, previewOf, wornOf] = piece(*s, static_cast<CharacterCustomization::Piece>(p));
            *texturesOf = textures(kItems);
            *previewOf = material();
            *wornOf = material();
        }
        s->Shoes = objects("Shoe", kItems);
        for (auto* button : {&s->ShirtBuyButton, &s->PentBuyButton, &s->SkinBuyButton, &s->HelmetBuyButton,
                             &s->ElbowBuyButton, &s->KneeBuyButton, &s->GloveBuyButton, &s->ShoesBuyButton})
            *button = object("BuyButton", false);
        for (auto* list : {&s->HelmetLockImages, &s->JacketLockImages, &s->PentLockImages,
                           &s->ElbowLockImages, &s->KneeLockImages, &s->SkinLockImages, &s->GloveLockImages,
                           &s->ShoesLockImages, &s->HelmetSelectedImages, &s->JacketSelectedImages,
                           &s->PentSelecctedImages, &s->ElbowSelectedImages, &s->KneeSelectedImages,
                           &s->SkinSelectedImages, &s->GloveSelectedImages, &s->ShoesSelectedImages})
            *list = objects("Image", kItems);
        for (int* p : {&s->HelmetPrice, &s->JacketPrice, &s->PentPrice, &s->ElbowPrice, &s->KneePrice,
                       &s->SkinPrice, &s->GlovePrice, &s->ShoesPrice})
            *p = price;
        s->IAP_CoinUI = object("IAP_CoinUI", false);
        return s;
    }

    struct PieceFields {
        CharacterCustomization::Textures* textures;
        CharacterCustomization::MaterialPtr* preview;
        CharacterCustomization::MaterialPtr* worn;
    };
    // Maps a piece to its own list and materials, so a loop over the pieces can check each against
    // its own textures.
    static PieceFields piece(CharacterCustomization& s, CharacterCustomization::Piece p) {
        switch (p) {
        case CharacterCustomization::Pant:
            return {&s.playerTexturePent, &s.PantMat, &s._CurrenPanttMat};
        case CharacterCustomization::Shirt:
            return {&s.playerTextureSirt, &s.ShirtMat, &s._CurrentShirtMat};
        case CharacterCustomization::Skin:
            return {&s.playerTextureSkin, &s.SkinMat, &s._CurrentSkinMat};
        case CharacterCustomization::Helmet:
            return {&s.PlayerHelmetTexture, &s.HelmetMaterial, &s._CurrentHelmetMaterial};
        case CharacterCustomization::Elbow:
            return {&s.playerTextureElbow, &s.ElbowMaterial, &s._CurrentElbowMaterial};
        case CharacterCustomization::Knee:
            return {&s.playerTextureKnee, &s.KneeMaterial, &s._CurrentKneeMaterial};
        // Any value not named above gets the glove's fields, so a new piece needs its own case or
        // the tests would check the gloves in its place.
        default:
            return {&s.playerTextureGlove, &s.GloveMaterial, &s._CurrentGloveMaterial};
        }
    }
};

TEST_F(OutfitTest, FirstStartWearsAndOwnsTheFirstItemOfEveryPiece) {
    CharacterCustomization* s = makeScreen();
    EXPECT_FALSE(prefs().hasKey("Helmet1")); // nothing before the first frame
    world.runFrame(1.0f / 60);

    EXPECT_EQ(CharacterCustomization::instance.get(), s);
    for (const char* prefix : {"Shirt", "Pent", "Skin", "Helmet", "Elbow", "Knee", "Glove", "Shoes"}) {
        // Ownership flags count from 1, so the first item is Helmet1 or Shoes1. The second must
        // stay missing: the start gives away one item a piece.
        EXPECT_EQ(prefs().getInt(game::key(prefix, 1)), 1) << prefix;
        EXPECT_FALSE(prefs().hasKey(game::key(prefix, 2))) << prefix;
    }
    for (int p = 0; p < CharacterCustomization::kPieces; ++p) {
        auto f = piece(*s, static_cast<CharacterCustomization::Piece>(p));
        EXPECT_EQ((*f.worn)->mainTexture, (*f.textures)[0]) << p;
        // Preview and worn look must agree after the start, or the screen would open on something
        // the rider does not wear.
        EXPECT_EQ((*f.preview)->mainTexture, (*f.textures)[0]) << p;
    }
    EXPECT_EQ(shown(s->Shoes), only(kItems, 0));
    EXPECT_EQ(s->CurrentShoes, 0);
}

TEST_F(OutfitTest, SavedWornItemsAreWornAtStartAndDamagedOnesFallBackToTheFirst) {
    prefs().setInt("HelmetNo", 2);
    prefs().setInt("PentNo", 1);
    // Valid positions here are 0 to 2.
    prefs().setInt("GloveNo", 7); // no glove 8: a damaged save
    prefs().setInt("Shoes", 2);
    CharacterCustomization* s = makeScreen();
    world.runFrame(1.0f / 60);

    EXPECT_EQ(s->_CurrentHelmetMaterial->mainTexture, s->PlayerHelmetTexture[2]);
    EXPECT_EQ(s->HelmetMaterial->mainTexture, s->PlayerHelmetTexture[2]);
    // PentNo 1 is a position, so it means the second texture, the one whose ownership flag would
    // be Pent2.
    EXPECT_EQ(s->_CurrenPanttMat->mainTexture, s->playerTexturePent[1]);
    EXPECT_EQ(s->_CurrentGloveMaterial->mainTexture, s->playerTextureGlove[0]);
    EXPECT_TRUE(logged("GloveNo 7"));
    EXPECT_EQ(shown(s->Shoes), only(kItems, 2));

    // Cleared so that the warning looked for below can only come from Back, which must read the
    // saved shoes again and not reuse the pair found at the start.
    engine::log::clear();
    prefs().setInt("Shoes", -1);
    s->Back();
    EXPECT_EQ(shown(s->Shoes), only(kItems, 0));
    EXPECT_TRUE(logged("Shoes -1"));
}

TEST_F(OutfitTest, AnOwnedItemIsWornAtOnceAnUnownedOneOnlyPreviewedUntilBack) {
    CharacterCustomization* s = makeScreen();
    world.runFrame(1.0f / 60);
    // Written after the start, so the select call has to look the flag up in the store.
    prefs().setInt("Helmet2", 1);

    s->HelmetTexture(1);
    // Item 2 is position 1: its flag is set, so it is worn without a buy button and saved as
    // HelmetNo 1.
    s->_SetHelmetTexture(2);
    EXPECT_EQ(s->_CurrentHelmetMaterial->mainTexture, s->PlayerHelmetTexture[1]);
    EXPECT_EQ(prefs().getInt("HelmetNo"), 1);
    EXPECT_FALSE(s->HelmetBuyButton->activeSelf());
    EXPECT_EQ(shown(s->HelmetSelectedImages), only(kItems, 1));
    EXPECT_TRUE(engine::log::contains("1")); // the helmet's flag goes to the log

    s->HelmetTexture(2);
    s->_SetHelmetTexture(3);
    EXPECT_EQ(s->HelmetMaterial->mainTexture, s->PlayerHelmetTexture[2]);
    EXPECT_EQ(s->_CurrentHelmetMaterial->mainTexture, s->PlayerHelmetTexture[1]);
    EXPECT_TRUE(s->HelmetBuyButton->activeSelf());
    EXPECT_EQ(prefs().getInt("HelmetNo"), 1);
    EXPECT_FALSE(prefs().hasKey("Helmet3"));
    // The selected mark follows the preview to position 2, although position 1 is still the one
    // worn and saved.
    EXPECT_EQ(shown(s->HelmetSelectedImages), only(kItems, 2));

    s->SelectShoes(1);
    s->_SetShoesTexture(2);
    EXPECT_TRUE(s->ShoesBuyButton->activeSelf());
    // Shoes have no separate worn look on this screen: the preview swaps the object shown, and
    // Back must bring the saved pair out again.
    EXPECT_EQ(shown(s->Shoes), only(kItems, 1));

    s->Back();
    EXPECT_EQ(s->HelmetMaterial->mainTexture, s->PlayerHelmetTexture[1]);
    EXPECT_EQ(shown(s->Shoes), only(kItems, 0));
    EXPECT_FALSE(prefs().hasKey("Shoes2"));
    // The previewed pair was position 1, so a 0 here shows that previewing saved nothing.
    EXPECT_EQ(prefs().getInt("Shoes"), 0);
}

TEST_F(OutfitTest, BuyingNeedsTheWholePriceAndRefreshesOnlyThatPiecesLocks) {
    struct Case {
        int coins;
        bool buys;
    };
    // The price is 250: one case has exactly that, the other a coin less.
    for (Case c : {Case{250, true}, Case{249, false}}) {
        SCOPED_TRACE(c.coins);
        engine::PreferenceStore fresh;
        engine::PreferenceStore::setCurrent(&fresh);
        CharacterCustomization* s = makeScreen(250);
        world.runFrame(1.0f / 60);
        prefs().setInt("Coins", c.coins);
        menu->coinsSaveMain_Manue = -1;
        // Helmets 2 and 3 are not owned, so a refresh of the helmet locks would show them again.
        // If they stay hidden, the purchase refreshed only the jacket's list.
        for (const auto& lockImage : s->HelmetLockImages)
            lockImage->setActive(false);

        // The shirt stores under "Shirt" but is priced and locked with the jacket's names.
        s->ShirtTexture(2);
        s->_SetShirtTexture(3);
        s->BuyShirtTaxure();

        EXPECT_EQ(prefs().getInt("Coins"), c.buys ? 0 : c.coins);
        EXPECT_EQ(menu->coinsSaveMain_Manue, c.buys ? 0 : -1); // the menu's counter is redrawn
        EXPECT_EQ(prefs().hasKey("Shirt3"), c.buys);
        // A refused purchase leaves the worn position at 0, where the start put it, while a bought
        // item 3 is saved as position 2.
        EXPECT_EQ(prefs().getInt("ShirtNo"), c.buys ? 2 : 0);
        EXPECT_EQ(s->_CurrentShirtMat->mainTexture, s->playerTextureSirt[c.buys ? 2 : 0]);
        EXPECT_EQ(s->IAP_CoinUI->activeSelf(), !c.buys);
        EXPECT_EQ(s->ShirtBuyButton->activeSelf(), !c.buys);
        EXPECT_EQ(lastSound(), c.buys ? sound->purchased : sound->noMoney);
        // Item 1 is owned from the start, item 2 never is, and item 3 is unlocked only by the
        // purchase.
        EXPECT_EQ(shown(s->JacketLockImages), (std::vector<bool>{false, true, !c.buys}));
        EXPECT_EQ(shown(s->HelmetLockImages), (std::vector<bool>{false, false, false}));
        world.destroy(&s->object());
        world.runFrame(1.0f / 60);
    }
}

// An outfit piece or shoes whose purchase cannot be saved, at any of its writes, take no coins and are
// offered for sale again, the rider wearing what was saved.
TEST_F(OutfitTest, APieceThatCannotBeSavedIsOfferedAgainAndTheRiderKeepsWhatWasWorn) {
    CharacterCustomization* s = makeScreen(250);
    world.runFrame(1.0f / 60);
    const auto wornBefore = s->_CurrentShirtMat->mainTexture;
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 1000}},
        [&] {
            // The screen is shared by all attempts, so a shirt worn by an earlier successful one
            // has to be taken off before the next.
            s->_CurrentShirtMat->mainTexture = wornBefore;
            s->ShirtTexture(2);
            s->_SetShirtTexture(3);
            s->BuyShirtTaxure();
            // A second purchase in the same operation: when a single write fails, one of the two
            // may be refused and the other still go through.
            s->SelectShoes(2);
            s->_SetShoesTexture(3);
            s->BuyShoesTaxure();
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            const bool shirt = file.getInt("Shirt3") == 1;
            const bool shoes = file.getInt("Shoes3") == 1;
            // Each flag counts as 0 or 1, so the file must hold 1000, 750 or 500 coins to match
            // the items it says are owned.
            EXPECT_EQ(file.getInt("Coins"), 1000 - 250 * (shirt + shoes));
            for (const char* k : {"Coins", "Shirt3", "ShirtNo", "Shoes3", "Shoes"})
                EXPECT_EQ(game.getInt(k), file.getInt(k)) << k;
            EXPECT_EQ(menu->coinsSaveMain_Manue, file.getInt("Coins"));
            EXPECT_EQ(s->ShirtBuyButton->activeSelf(), !shirt);
            EXPECT_EQ(s->JacketLockImages[2]->activeSelf(), !shirt);
            EXPECT_EQ(s->_CurrentShirtMat->mainTexture, shirt ? s->playerTextureSirt[2] : wornBefore);
            EXPECT_EQ(s->ShoesBuyButton->activeSelf(), !shoes);
            EXPECT_EQ(s->ShoesLockImages[2]->activeSelf(), !shoes);
            // The saved position picks the pair that must be showing, whether the purchase held or
            // was undone.
            EXPECT_TRUE(s->Shoes[static_cast<std::size_t>(file.getInt("Shoes"))]->activeSelf())
                << "the shoes as saved";
        });
    // Two purchases under two ways of failing, with at least one write each; fewer would mean that
    // some purchase was never put to the test.
    EXPECT_GE(points, 4);
    RecordProperty("fault points", points);
}

TEST_F(OutfitTest, APurchaseIsSavedWholeWhenTheGameDiesAtAnyCommit) {
    CharacterCustomization* s = makeScreen(250);
    world.runFrame(1.0f / 60);
    s->ShirtTexture(2);
    // Selected before the helper forks, so every child starts with the shirt chosen and not yet
    // bought. 400 - 250 leaves 150, with flag 3 and position 2 saved together.
    s->_SetShirtTexture(3);
    gametest::expectAllOrNothing({{"Coins", 400}}, {{"Coins", 150}, {"Shirt3", 1}, {"ShirtNo", 2}},
                                 [&] { s->BuyShirtTaxure(); });
}

TEST_F(OutfitTest, WornShoesAndOwnedShoesKeepApartUnderTheSameKeyName) {
    CharacterCustomization* s = makeScreen(100);
    world.runFrame(1.0f / 60);
    // Exactly the price of one pair.
    prefs().setInt("Coins", 100);

    s->SelectShoes(2);
    s->_SetShoesTexture(3);
    s->BuyShoesTaxure();
    EXPECT_EQ(prefs().getInt("Shoes"), 2);  // worn: 0-based position
    EXPECT_EQ(prefs().getInt("Shoes3"), 1); // owned: 1-based number
    EXPECT_EQ(prefs().getInt("Shoes1"), 1);
    // Were the worn position 2 taken for an item number, Shoes2 would be set here instead of
    // Shoes3.
    EXPECT_FALSE(prefs().hasKey("Shoes2"));
    EXPECT_EQ(s->CurrentShoes, 2);
    EXPECT_EQ(shown(s->ShoesLockImages), (std::vector<bool>{false, true, false}));

    s->SelectShoes(0);
    // Drops the preview of the first pair and shows the saved position 2 again.
    s->backShoesPanel();
    EXPECT_EQ(shown(s->Shoes), only(kItems, 2));

    // Another rider model shows the worn shoes too, and a damaged value falls back to the first.
    auto* other = object("Rider")->addComponent<game::CurrentShoes>();
    other->Shoes = objects("RiderShoe", kItems);
    auto* damaged = object("Rider2")->addComponent<game::CurrentShoes>();
    // This model has only two pairs, positions 0 and 1, so the saved 2 that suits the other rider
    // is out of range for this one.
    damaged->Shoes = objects("Rider2Shoe", 2);
    world.runFrame(1.0f / 60);
    EXPECT_EQ(shown(other->Shoes), only(kItems, 2));
    // The component keeps the position it read, besides showing the pair.
    EXPECT_EQ(other->_CurrentShoes, 2);
    EXPECT_EQ(shown(damaged->Shoes), only(2, 0));
    EXPECT_TRUE(logged("Shoes 2 is out of range"));
}

} // namespace
} // namespace customizationtest
