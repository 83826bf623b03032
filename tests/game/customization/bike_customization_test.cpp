// The bike paint screen: the start-up grants of bike 0, composite ownership keys, the body's
// texture and plain colour excluding each other, wheel colours, the colour text (a damaged text is
// transparent black) and saved positions out of range falling back to the first texture.
#include "game/customization/bike_customization.h"

#include "engine/core/registry.h"
#include "game/menu/car_selection.h"
#include "tests/game/crash_at_commit.h"
#include "tests/game/customization/customization_fixture.h"

#include <functional>

using engine::Color;
using game::BikeCustomization;
using game::prefs;

namespace customizationtest {
namespace {

// Calls the paint screen's methods directly and judges the outcome by the saved keys, the
// materials, the images and buttons shown, and the last sound. A purchase takes three calls in
// order: a preview with a 0-based position, a select with the 1-based item number, then a buy that
// acts on that selection. Ownership keys carry the item number and worn keys the position, so item
// 3 is position 2. The bike being painted is the currentBike of the CarSelectionScript that the
// fixture sets up. The last test looks up names in the type registry and needs no screen.
constexpr int kBikes = 12;
// Positions run from 0 to 10 and bikes from 0 to 11, so item 11 and bike 11 are the last of each;
// both are needed to reach the key ending in 111 by two ways.
constexpr int kItems = 11; // enough for bike 1, item 11 against bike 11, item 1

// Adds a bike holder and a filled paint screen to ScreenTest. Googletest makes a new fixture for
// each test, but the static pointers to the screen and the bike selection live on between tests,
// so they are set and cleared by hand.
class PaintTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        BikeCustomization::Instance = nullptr;
        // The bike screen only as the holder of the bike being painted.
        bikesHolder = world.createDetached("CarSelection");
        bikes = bikesHolder->addComponent<game::CarSelectionScript>();
        game::CarSelectionScript::instance = bikes;
    }
    void TearDown() override {
        // bikesHolder is destroyed with the fixture, after TearDown, so a pointer left in this
        // static would outlive its component.
        game::CarSelectionScript::instance = nullptr;
        ScreenTest::TearDown();
    }

    // Builds the screen without running a frame, so a test can still change materials or saved
    // keys before the start reads them. One price goes to all three kinds of paint.
    BikeCustomization* makeScreen(int price = 300) {
        auto* s = object("BikeCustomization")->addComponent<BikeCustomization>();
        s->BikeTexture = textures(kItems);
        // Both lists grow in step, so one index finds a bike's body in bike and its wheels in
        // bikesWheelDatas.
        for (int b = 0; b < kBikes; ++b) {
            game::BikesData body;
            body.Bike = "Bike" + std::to_string(b);
            // Previews are painted on this live material, while the one below holds the look that
            // is worn; with two separate materials a test can tell a preview from a wear.
            body.BikeMaterial = material();
            body._CurrentBikeTexture = material();
            body.TaxturePrice = price;
            body.ColorPrice = price;
            game::BikesWheelData wheel;
            wheel.WheelMaterial = material();
            wheel._CurrentWheel = material();
            wheel.WheelColorPrice = price;
            for (int k = 0; k < kItems; ++k) {
                // The position is written into one channel, so a wrong index gives a wrong colour:
                // position 5 is {0.5, 0.25, 1, 1} on the body and {1, 0.5, 0, 1} on the wheels.
                body.BikeColor.push_back({static_cast<float>(k) / 10.0f, 0.25f, 1.0f, 1.0f});
                wheel.WheelColor.push_back({1.0f, static_cast<float>(k) / 10.0f, 0.0f, 1.0f});
            }
            s->bike.push_back(body);
            s->bikesWheelDatas.push_back(wheel);
        }
        for (auto* button : {&s->TaxtureBuyButton, &s->ColorBuyButton, &s->WheelColorBuyButton,
                             &s->notEnoughCoin, &s->IAP_CoinUI, &s->SelectButton})
            *button = object("Button", false);
        for (auto* list :
             {&s->LockImg, &s->BodyColorLockImg, &s->WheelColorLockImg, &s->bikeColorSelectedImage,
              &s->bikeWheelSelectedImage, &s->bikeTaxtureSelectedImage})
            *list = objects("Image", kItems);
        return s;
    }
    // The single frame runs the screen's start, which grants bike 0 its first items and applies
    // the saved look. Keys the start has to see must be written before this call.
    BikeCustomization* startedScreen(int price = 300) {
        BikeCustomization* s = makeScreen(price);
        world.runFrame(1.0f / 60);
        return s;
    }
    std::unique_ptr<engine::SceneObject> bikesHolder;
    game::CarSelectionScript* bikes = nullptr;

    static engine::Material& body(BikeCustomization& s, int b) {
        return *s.bike[static_cast<std::size_t>(b)].BikeMaterial;
    }
    static engine::Material& wornBody(BikeCustomization& s, int b) {
        return *s.bike[static_cast<std::size_t>(b)]._CurrentBikeTexture;
    }
    static engine::Material& wheel(BikeCustomization& s, int b) {
        return *s.bikesWheelDatas[static_cast<std::size_t>(b)].WheelMaterial;
    }
};

TEST_F(PaintTest, StartGrantsBikeZeroItsFirstItemsAndShowsTheNeverPaintedBikeInItsOwnPaint) {
    bikes->currentBike = 3; // the bike in the showroom as the menu wakes
    BikeCustomization* s = makeScreen();
    EXPECT_EQ(BikeCustomization::Instance.get(), s); // on creation
    EXPECT_FALSE(prefs().hasKey("OneTime"));
    const Color factory{0.18f, 0.52f, 0.87f, 1};
    body(*s, 3).color = factory;
    // The start must drop this texture yet keep the colour set just above, as a bike with no saved
    // texture is shown plain.
    body(*s, 3).mainTexture = s->BikeTexture[4];
    const Color rubber{0.36f, 0.36f, 0.38f, 1};
    wheel(*s, 3).color = rubber;
    world.runFrame(1.0f / 60);

    EXPECT_EQ(bikes->currentBike, 3); // the paint shop paints the bike on show, not bike 0
    EXPECT_EQ(prefs().getInt("OneTime"), 1);
    for (const char* prefix : {"CheckBodyTaxture", "CheckBodyColor", "CheckWheelColor"}) {
        EXPECT_EQ(prefs().getInt(game::key(prefix, 0, 1)), 1) << prefix;
        // The digits after the prefix are the bike, then the item: CheckBodyColor01 is granted,
        // while CheckBodyColor11, bike 1's first item, must stay missing.
        EXPECT_FALSE(prefs().hasKey(game::key(prefix, 1, 1))) << prefix;
    }
    EXPECT_EQ(body(*s, 3).color, factory); // never painted: its own paint, not black
    EXPECT_EQ(body(*s, 3).mainTexture, nullptr);
    EXPECT_EQ(wheel(*s, 3).color, rubber); // its own tyres, not a black disc
    // A preview of another colour, left without buying, goes back to the factory paint.
    s->SetColor(5);
    s->SetWheelColor(2);
    // The previews have overwritten both live materials and nothing was saved, so the factory
    // colours can only come back if the screen kept them from before the preview.
    s->_SelectedCustomization();
    EXPECT_EQ(body(*s, 3).color, factory);
    EXPECT_EQ(wheel(*s, 3).color, rubber);
    // Only the current bike's look is applied.
    EXPECT_EQ(body(*s, 0).color, Color::white());
}

TEST_F(PaintTest, KeysOfBikeOneItemElevenAndBikeElevenItemOneAreOne) {
    BikeCustomization* s = startedScreen(300);
    // Exactly one item's price, so the second bike's paint cannot be a second purchase.
    prefs().setInt("Coins", 300);
    bikes->currentBike = 11;
    s->SetColor(0);
    // Item 1 of bike 11 gives the key CheckBodyColor + 11 + 1. It is not owned yet, so the buy
    // button appears.
    s->_CheckbodyColorBuy(1);
    EXPECT_TRUE(s->ColorBuyButton->activeSelf());
    s->BuyBodyColor();
    EXPECT_EQ(prefs().getInt("CheckBodyColor111"), 1);

    bikes->currentBike = 1;
    s->SetColor(10);
    // Item 11 of bike 1 gives CheckBodyColor + 1 + 11, the same text as before, so the flag bought
    // for bike 11 counts here and the colour is worn at once.
    s->_CheckbodyColorBuy(11);
    EXPECT_FALSE(s->ColorBuyButton->activeSelf());
    EXPECT_TRUE(s->SelectButton->activeSelf());
    EXPECT_EQ(prefs().getInt("BikeColor1"), 10); // worn without paying again
    EXPECT_EQ(prefs().getInt("Coins"), 0);
    EXPECT_EQ(shown(s->bikeColorSelectedImage), only(kItems, 10));
}

TEST_F(PaintTest, TheBodyShowsEitherTheWornTextureOnWhiteOrAPlainColour) {
    BikeCustomization* s = startedScreen();
    // Ownership is written straight to the store after the start; the select calls below must read
    // the flags afresh to find texture 3 and colour 2 owned.
    prefs().setInt(game::key("CheckBodyTaxture", 0, 3), 1);
    prefs().setInt(game::key("CheckBodyColor", 0, 2), 1);

    s->SetTaxture(2);
    s->_CheckbodyTextureBuy(3);
    // ColorTaxture0 says which of the two looks the body wears: 1 for the texture at position
    // BikeTaxture0, 0 for the plain colour in BikeBody0. Wearing one kind must switch it, or a
    // restart would show the other.
    EXPECT_EQ(prefs().getInt("ColorTaxture0"), 1);
    EXPECT_EQ(prefs().getInt("BikeTaxture0"), 2);
    EXPECT_EQ(prefs().getString("BikeBody0"), "FFFFFF");
    EXPECT_EQ(wornBody(*s, 0).mainTexture, s->BikeTexture[2]);
    EXPECT_EQ(wornBody(*s, 0).color, Color::white());

    body(*s, 0).mainTexture = nullptr; // a preview left on the live material
    body(*s, 0).color = Color::black();
    // Only the live material was spoiled, so this call has to bring back the worn look over it.
    s->_SelectedCustomization();
    EXPECT_EQ(body(*s, 0).mainTexture, s->BikeTexture[2]);
    EXPECT_EQ(body(*s, 0).color, Color::white());

    s->SetColor(1);
    // The colour preview takes the texture off the live material at once, before anything is worn.
    EXPECT_EQ(body(*s, 0).mainTexture, nullptr);
    s->_CheckbodyColorBuy(2);
    const Color chosen = s->bike[0].BikeColor[1];
    EXPECT_EQ(prefs().getInt("ColorTaxture0"), 0);
    EXPECT_EQ(prefs().getString("BikeBody0"), BikeCustomization::ColorToHex(chosen));
    EXPECT_EQ(wornBody(*s, 0).mainTexture, nullptr);
    // The worn material gets the colour straight from the list, not read back from the text, so it
    // matches exactly.
    EXPECT_EQ(wornBody(*s, 0).color, chosen);

    s->SetTaxture(5); // an unowned texture stays a preview
    s->_CheckbodyTextureBuy(6);
    EXPECT_TRUE(s->TaxtureBuyButton->activeSelf());
    EXPECT_FALSE(s->SelectButton->activeSelf());
    s->_SelectedCustomization();
    EXPECT_EQ(body(*s, 0).mainTexture, nullptr);
    // This colour has been through the saved text, which keeps eight bits a channel: 0.25 is
    // written as 40, which reads back as 64/255, about 0.251. The expected value therefore makes
    // the same round trip.
    EXPECT_EQ(body(*s, 0).color, BikeCustomization::HexToColor(BikeCustomization::ColorToHex(chosen)));
}

TEST_F(PaintTest, ASavedLookIsReappliedAfterARestartAndDamagedValuesAreSafe) {
    // save fills an empty store before the screen exists, and check looks at the screen after its
    // first frame, as after a restart of the game.
    struct Case {
        const char* name;
        std::function<void()> save;
        std::function<void(BikeCustomization&)> check;
    };
    const Case cases[] = {
        {"saved texture",
         [] { // as the texture wear step leaves it
             prefs().setInt("BikeTaxture0", 4);
             prefs().setInt("ColorTaxture0", 1);
             prefs().setString("BikeBody0", "FFFFFF");
         },
         [](BikeCustomization& s) {
             EXPECT_EQ(body(s, 0).mainTexture, s.BikeTexture[4]);
             EXPECT_EQ(body(s, 0).color, Color::white());
         }},
        {"texture position out of range",
         [] {
             // With 11 textures the valid positions are 0 to 10, so 11 is the first one past the
             // end and must give texture 0 and a warning.
             prefs().setInt("BikeTaxture0", kItems);
             prefs().setInt("ColorTaxture0", 1);
         },
         [](BikeCustomization& s) {
             EXPECT_EQ(body(s, 0).mainTexture, s.BikeTexture[0]);
             EXPECT_TRUE(logged("BikeTaxture0 11 is out of range"));
         }},
        {"eight-digit wheel colour keeps its alpha", [] { prefs().setString("BikeWheel0", "FF800080"); },
         [](BikeCustomization& s) {
             // The pairs are red FF, green 80, blue 00 and alpha 80; 80 is 128 of 255, hence the
             // fractions.
             EXPECT_EQ(wheel(s, 0).color, (Color{1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f}));
         }},
        {"damaged body colour text",
         [] {
             // Both texts fail to parse: the first has letters that are no hex digits, the second
             // a leading #, which the saved form does not carry. No ColorTaxture0 is saved, so the
             // body takes the plain-colour way and ends with no texture.
             prefs().setString("BikeBody0", "not a colour");
             prefs().setString("BikeWheel0", "#00FF00");
         },
         [](BikeCustomization& s) {
             EXPECT_EQ(body(s, 0).color, Color::clear());
             EXPECT_EQ(body(s, 0).mainTexture, nullptr);
             EXPECT_EQ(wheel(s, 0).color, Color::clear());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PreferenceStore fresh;
        engine::PreferenceStore::setCurrent(&fresh);
        // Without this, a warning logged by an earlier case could satisfy the check of a later
        // one.
        engine::log::clear();
        c.save();
        BikeCustomization* s = startedScreen();
        c.check(*s);
        // The screen is removed, and a frame run, while this case's store still exists and before
        // the next case builds its own screen.
        world.destroy(&s->object());
        world.runFrame(1.0f / 60);
    }
}

TEST_F(PaintTest, ColourTextReadsEveryHtmlLengthAndWritesEightUppercaseDigits) {
    struct Case {
        const char* text;
        Color colour;
    };
    // Three or four digits are doubled, so 0F0F reads as 00FF00FF, opaque green. Without an alpha
    // part the colour is opaque. ff000000 is red with alpha 0, which differs from the transparent
    // black given for an empty text, a bad digit, a leading # or five digits.
    for (Case c :
         {Case{"000000", Color::black()}, Case{"FFFFFF", Color::white()}, Case{"fff", Color::white()},
          Case{"0F0F", {0, 1, 0, 1}}, Case{"ff000000", {1, 0, 0, 0}}, Case{"", Color::clear()},
          Case{"GG0000", Color::clear()}, Case{"#FFFFFF", Color::clear()}, Case{"FFFFF", Color::clear()}})
        EXPECT_EQ(BikeCustomization::HexToColor(c.text), c.colour) << c.text;
    // 0.5 of 255 is 127.5, which rounds up to 128, written 80.
    EXPECT_EQ(BikeCustomization::ColorToHex({1.0f, 0.5f, 0.0f, 1.0f}), "FF8000FF");
    // Channels are clamped before they are written: 2.0 becomes FF and -1.0 becomes 00, while 0.2
    // is 51, written 33.
    EXPECT_EQ(BikeCustomization::ColorToHex({2.0f, -1.0f, 0.2f, 0.0f}), "FF003300");
}

TEST_F(PaintTest, WheelColourIsWornAsTextAndLeavesTheBodyAlone) {
    BikeCustomization* s = startedScreen();
    s->SetTaxture(0);
    // Texture 1 of bike 0 is owned from the start, so this wears it and sets ColorTaxture0 to 1;
    // the wheel steps below must leave that alone.
    s->_CheckbodyTextureBuy(1);
    s->SetWheelColor(5);
    s->_CheckWheelColorBuy(6); // unowned: a preview only
    EXPECT_EQ(wheel(*s, 0).color, s->bikesWheelDatas[0].WheelColor[5]);
    EXPECT_FALSE(prefs().hasKey("BikeWheel0"));
    s->_SelectedCustomization();
    EXPECT_EQ(wheel(*s, 0).color, Color::white()); // back to the tyres it came with

    // Channels chosen to give known digits: 51, 102, 153 and 128 are 33, 66, 99 and 80 in hex.
    // Item 1 is owned from the start, so it is worn without a purchase.
    s->bikesWheelDatas[0].WheelColor[0] = {0.2f, 0.4f, 0.6f, 0.5f};
    s->SetWheelColor(0);
    s->_CheckWheelColorBuy(1);
    EXPECT_EQ(prefs().getString("BikeWheel0"), "336699"
                                               "80");
    EXPECT_EQ(prefs().getInt("WheelColor0"), 0);
    EXPECT_EQ(s->bikesWheelDatas[0]._CurrentWheel->color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(prefs().getInt("ColorTaxture0"), 1);
    EXPECT_EQ(body(*s, 0).mainTexture, s->BikeTexture[0]);
}

TEST_F(PaintTest, APaintPurchaseIsSavedWholeWhenTheGameDiesAtAnyCommit) {
    BikeCustomization* s = startedScreen(300);
    s->SetTaxture(2);
    // The choice is made once, in the parent process. Each forked child inherits it unbought, so
    // only the purchase itself runs against the commits.
    s->_CheckbodyTextureBuy(3);
    gametest::expectAllOrNothing({{"Coins", 300}},
                                 {{"Coins", 0},
                                  {"CheckBodyTaxture03", 1},
                                  {"BikeTaxture0", 2},
                                  {"BikeBody0", std::string("FFFFFF")},
                                  {"ColorTaxture0", 1}},
                                 [&] { s->BuyTaxture(); });
}

// A paint whose purchase cannot be saved, at any of its writes, takes no coins and is offered for sale again,
// the bike in the ride wearing what it wore and the menu showing the coins as saved.
TEST_F(PaintTest, APaintThatCannotBeSavedIsOfferedAgainAndTheBikeKeepsItsLook) {
    BikeCustomization* s = startedScreen(300);
    const Color worn{0.9f, 0.1f, 0.1f, 1};
    const int points = gametest::forEveryFailingWrite(
        {{"Coins", 1000}},
        [&] {
            // The same screen goes through every attempt, and an earlier one may have ended in a
            // saved purchase, so the worn look is put back before each try.
            wornBody(*s, 0).color = worn;
            wornBody(*s, 0).mainTexture = nullptr;
            s->SetColor(2);
            s->_CheckbodyColorBuy(3);
            s->BuyBodyColor();
        },
        [&](const engine::PreferenceStore& game, const engine::PreferenceStore& file) {
            // The file decides which outcome to expect. A round in which no write was left to fail
            // is checked too, so both the bought and the refused side are reached.
            const bool owned = file.getInt("CheckBodyColor03") == 1;
            EXPECT_EQ(file.getInt("Coins"), owned ? 700 : 1000);
            EXPECT_EQ(game.getInt("Coins"), file.getInt("Coins"));
            EXPECT_EQ(game.hasKey("BikeBody0"), file.hasKey("BikeBody0"));
            EXPECT_EQ(menu->coinsSaveMain_Manue, file.getInt("Coins"));
            EXPECT_EQ(s->ColorBuyButton->activeSelf(), !owned);
            EXPECT_EQ(s->SelectButton->activeSelf(), owned);
            EXPECT_EQ(s->BodyColorLockImg[2]->activeSelf(), !owned);
            // After a purchase the worn material matches the live one, which still shows position
            // 2; after a failure it must have returned to the colour set before the attempt.
            EXPECT_EQ(wornBody(*s, 0).color, owned ? body(*s, 0).color : worn);
            EXPECT_EQ(body(*s, 0).color, s->bike[0].BikeColor[2]) << "the preview stays";
            EXPECT_EQ(lastSound(), owned ? sound->purchased : sound->noMoney);
        });
    // Guards against an empty run: if the disk never failed, the checks would only ever see
    // purchases that succeed.
    EXPECT_GE(points, 2);
    RecordProperty("fault points", points);
}

TEST_F(PaintTest, BuyingInEveryCategoryNeedsTheWholePrice) {
    // Member pointers let one test body drive all three kinds of paint, each with its own calls,
    // key prefix, button and lock images.
    struct Category {
        const char* name;
        void (BikeCustomization::*preview)(int);
        void (BikeCustomization::*select)(int);
        void (BikeCustomization::*buy)();
        const char* ownedPrefix;
        engine::Ref<engine::SceneObject> BikeCustomization::*buyButton;
        Objects BikeCustomization::*locks;
    };
    const Category categories[] = {
        {"texture", &BikeCustomization::SetTaxture, &BikeCustomization::_CheckbodyTextureBuy,
         &BikeCustomization::BuyTaxture, "CheckBodyTaxture", &BikeCustomization::TaxtureBuyButton,
         &BikeCustomization::LockImg},
        {"body colour", &BikeCustomization::SetColor, &BikeCustomization::_CheckbodyColorBuy,
         &BikeCustomization::BuyBodyColor, "CheckBodyColor", &BikeCustomization::ColorBuyButton,
         &BikeCustomization::BodyColorLockImg},
        {"wheel colour", &BikeCustomization::SetWheelColor, &BikeCustomization::_CheckWheelColorBuy,
         &BikeCustomization::BuyWheelColor, "CheckWheelColor", &BikeCustomization::WheelColorBuyButton,
         &BikeCustomization::WheelColorLockImg},
    };
    for (const Category& c : categories) {
        // The price is 300, so these are the smallest sum that buys and the largest that does not.
        for (int coins : {300, 299}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(coins));
            const bool buys = coins == 300;
            engine::PreferenceStore fresh;
            engine::PreferenceStore::setCurrent(&fresh);
            BikeCustomization* s = startedScreen(300);
            prefs().setInt("Coins", coins);
            // A value no balance can have: if it is still -1 afterwards, a refused purchase did
            // not touch the menu's counter.
            menu->coinsSaveMain_Manue = -1;
            (s->*c.preview)(2);
            (s->*c.select)(3);
            (s->*c.buy)();

            EXPECT_EQ(prefs().getInt("Coins"), buys ? 0 : coins);
            EXPECT_EQ(menu->coinsSaveMain_Manue, buys ? 0 : -1);
            EXPECT_EQ(prefs().hasKey(game::key(c.ownedPrefix, 0, 3)), buys);
            EXPECT_EQ(s->notEnoughCoin->activeSelf(), !buys);
            EXPECT_EQ(s->IAP_CoinUI->activeSelf(), !buys);
            EXPECT_EQ((s->*c.buyButton)->activeSelf(), !buys);
            EXPECT_EQ(s->SelectButton->activeSelf(), buys);
            EXPECT_EQ(lastSound(), buys ? sound->purchased : sound->noMoney);
            std::vector<bool> locks(kItems, true);
            locks[0] = false;
            // Position 0 was granted at the start, position 2 opens only if item 3 was bought, and
            // the rest stay locked.
            locks[2] = !buys;
            EXPECT_EQ(shown(s->*c.locks), locks);
            world.destroy(&s->object());
            world.runFrame(1.0f / 60);
        }
    }
}

TEST_F(PaintTest, ClosingTheScreenClosesEverySubPanel) {
    engine::SceneObject* screen = object("BikeCustomizationPanel");
    auto* closer = screen->addComponent<game::BikeCustomizationFalse>();
    closer->PanelList = objects("SubPanel", 3);
    world.runFrame(1.0f / 60);
    // The panels stay open while the screen is; only switching the screen off, below, closes them.
    EXPECT_EQ(shown(closer->PanelList), (std::vector<bool>{true, true, true}));
    screen->setActive(false);
    EXPECT_EQ(shown(closer->PanelList), (std::vector<bool>{false, false, false}));
}

} // namespace
} // namespace customizationtest

namespace customizationtest {
namespace {

// Scenes and button bindings name these letter for letter, misspellings included.
TEST(CustomizationRegistry, ScenesFindTheScreensByTheirAuthoredNames) {
    game::registerCustomizationTypes();
    const auto& registry = engine::Registry::global();
    struct Names {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> ops;
    };
    const Names all[] = {
        {"CharacterCustomization",
         {"playerTextureSirt", "_CurrenPanttMat", "PentSelecctedImages", "JacketLockImages", "JacketPrice",
          "CurrentShoes", "_SelectedShoes", "IAP_CoinUI"},
         {"_SetHelmetTexture", "BuyShirtTaxure", "JacketLock", "SelectShoes", "backShoesPanel", "Back"}},
        {"CurrentShoes", {"Shoes", "_CurrentShoes"}, {}},
        {"BikeCustomization",
         {"bike", "bikesWheelDatas", "_SelectedBodyTaxture", "TaxtureBuyButton", "LockImg", "SelectButton"},
         {"SetTaxture", "_CheckbodyTextureBuy", "SavebikeBodyTaxture", "_CheckWheelColorBuy",
          "_SelectedCustomization", "_setPlayerpref"}},
        {"BikesData", {"Bike", "BikeMaterial", "_CurrentBikeTexture", "TaxturePrice", "BikeColor"}, {}},
        {"BikesWheelData", {"WheelMaterial", "_CurrentWheel", "WheelColor", "WheelColorPrice"}, {}},
        {"BikeCustomizationFalse", {"PanelList"}, {}},
    };
    for (const Names& n : all) {
        const engine::TypeInfo* type = registry.find(n.type);
        // A missing type ends the test here, since the lookups below go through this pointer.
        // Missing fields and methods only count as failures, so one run lists them all.
        ASSERT_NE(type, nullptr) << n.type;
        for (const char* f : n.fields)
            EXPECT_NE(type->field(f), nullptr) << n.type << "." << f;
        for (const char* o : n.ops)
            EXPECT_NE(type->op(o), nullptr) << n.type << "." << o;
    }
}

} // namespace
} // namespace customizationtest
