// Pointer and key routing: which widget a touch reaches, what makes a click, held pedals under
// several fingers, keys standing in for touches, bindings, and the scenario helpers.
#include "ui_fixture.h"

using namespace engine;
using uitest::clickOf;
using uitest::Log;
using uitest::UiTest;

namespace {

class Routing : public UiTest {};

/// Writes down the presses it hears.
class Pad : public PointerArea {
public:
    std::vector<std::string> heard;
    void onPointerDown(const PointerPress& p) override { heard.push_back("down " + text(p)); }
    void onPointerUp(const PointerPress& p) override { heard.push_back("up " + text(p)); }
    static std::string text(const PointerPress& p) {
        return std::to_string(p.pointerId) + " " + format::defaultFloat(p.position.x) + "," +
               format::defaultFloat(p.position.y);
    }
};

TEST_F(Routing, TouchReachesTheTopMostInteractableWidget) {
    // Created first but sorted above the other canvas.
    SceneObject* front = canvas("Front", 5);
    button(front, "F", 100, 100);
    SceneObject* back = canvas("Back", 0);
    button(back, "Hidden by F", 100, 100);
    button(back, "Under", 400, 100);
    button(back, "Over", 400, 100); // later sibling: drawn on top
    button(back, "Behind panel", 700, 100);
    box(back, "Panel", 700, 100, 200, 100)->addComponent<Image>();
    button(back, "Seen", 1000, 100);
    box(back, "Glass", 1000, 100, 200, 100)->addComponent<Image>()->raycastTarget = false;
    box(back, "Caption", 1000, 100, 200, 100)->addComponent<Text>()->text = "labels let touches through";
    button(back, "Below", 100, 300);
    button(back, "Gone", 100, 300)->object().setActive(false);
    button(back, "Beneath", 400, 300);
    button(back, "Locked", 400, 300)->interactable = false;
    button(back, "Base", 700, 300);
    button(back, "Off", 700, 300)->setEnabled(false);
    Button* icon = button(back, "Icon", 1000, 300);
    box(&icon->object(), "Badge", 120, 0, 40, 40)->addComponent<Image>(); // sticks out to the right
    SceneObject* disabled = canvas("Disabled", 9);
    button(disabled, "On disabled canvas", 100, 500);
    disabled->getComponent<Canvas>()->setEnabled(false);
    SceneObject* labels = canvas("Labels", 10);
    labels->getComponent<Canvas>()->worldSpace = true;
    button(labels, "In the world", 400, 500);

    const struct {
        Vec2 at;
        Log want;
    } cases[] = {
        {{150, 120}, clickOf("F")},
        {{450, 120}, clickOf("Over")},
        {{750, 120}, {}}, // the panel's image swallows it
        {{1050, 120}, clickOf("Seen")},
        {{150, 320}, clickOf("Below")},
        {{450, 320}, {}}, // a locked button is drawn and blocks, but does nothing
        {{750, 320}, clickOf("Base")},
        {{1130, 310}, clickOf("Icon")}, // on the badge, outside the button's own rect
        {{150, 520}, {}},
        {{450, 520}, {}},
        {{640, 650}, {}}, // nothing there
    };
    for (const auto& k : cases) {
        tapAt(k.at);
        EXPECT_EQ(take(), k.want) << "tap at " << k.at.x << ", " << k.at.y;
    }

    // Window pixels map onto the canvas by the window's height: doubled, and on a wider window
    // the same pixels from the top-left corner (the extra width is canvas, not side bars).
    ui->setWindowSize({2560, 1440});
    tapAt({300, 240});
    EXPECT_EQ(take(), clickOf("F"));
    ui->setWindowSize({2000, 720});
    tapAt({450, 120});
    EXPECT_EQ(take(), clickOf("Over"));
    tapAt({1900, 650}); // the canvas goes on past 1280: nothing there
    EXPECT_EQ(take(), Log{});
}

TEST_F(Routing, ACanvasThatHidesTheOnesBelowTakesTheirTouchesAndTheirDrawing) {
    SceneObject* game = canvas("Game", 0);
    button(game, "Pedal", 100, 100);
    SceneObject* ad = canvas("Ad", 100);
    button(ad, "Close", 1000, 100);
    SceneObject* top = canvas("Top", 200);
    button(top, "Notice", 400, 100);
    tapAt({150, 120});
    EXPECT_EQ(take(), clickOf("Pedal"));

    ad->getComponent<Canvas>()->hidesCanvasesBelow = true;
    tapAt({150, 120});
    EXPECT_EQ(take(), Log{}) << "the game's screen is neither touched nor drawn";
    for (const UiElement& e : ui->drawList())
        EXPECT_NE(e.canvas, game->getComponent<Canvas>()) << e.object->path();
    tapAt({1050, 120});
    EXPECT_EQ(take(), clickOf("Close"));
    tapAt({450, 120});
    EXPECT_EQ(take(), clickOf("Notice")) << "a canvas above it still shows";

    ad->getComponent<Canvas>()->hidesCanvasesBelow = false;
    tapAt({150, 120});
    EXPECT_EQ(take(), clickOf("Pedal"));
}

TEST_F(Routing, ClickNeedsDownAndUpOnTheSameButtonWhileUpRunsWherever) {
    SceneObject* c = canvas("Canvas");
    Button* a = button(c, "A", 100, 100);
    button(c, "B", 300, 100);
    const Vec2 onA{150, 120}, onB{350, 120}, empty{640, 600};

    ui->pointerDown(0, onA);
    EXPECT_EQ(a->look(), WidgetLook::Pressed);
    ui->pointerUp(0, onB);
    EXPECT_EQ(take(), (Log{"A down", "A up"}));
    EXPECT_EQ(a->look(), WidgetLook::Normal);

    ui->pointerDown(0, onA);
    ui->pointerMove(0, empty);
    ui->pointerUp(0, empty);
    EXPECT_EQ(take(), (Log{"A down", "A up"}));

    ui->pointerDown(0, empty);
    ui->pointerUp(0, onA);
    EXPECT_EQ(take(), Log{});

    // A button only tapped (no onDown or onUp): wandering off and back still clicks.
    Button* tapOnly = button(c, "T", 100, 300);
    tapOnly->onDown.clear();
    tapOnly->onUp.clear();
    ui->pointerDown(0, {150, 320});
    ui->pointerMove(0, empty);
    ui->pointerUp(0, {150, 320});
    EXPECT_EQ(take(), Log{"T click"});

    // Locked while held: the pedal is let go, but it is no click.
    ui->pointerDown(0, onA);
    a->interactable = false;
    EXPECT_EQ(a->look(), WidgetLook::Disabled);
    ui->pointerUp(0, onA);
    EXPECT_EQ(take(), (Log{"A down", "A up"}));
    a->interactable = true;

    // Hidden while held (a paused ride): onUp still runs so nothing stays pressed.
    ui->pointerDown(0, onA);
    a->object().setActive(false);
    ui->pointerUp(0, onA);
    EXPECT_EQ(take(), (Log{"A down", "A up"}));
    EXPECT_FALSE(a->held());
}

TEST_F(Routing, EachFingerHoldsItsOwnPedal) {
    SceneObject* c = canvas("Canvas");
    Button* gas = button(c, "Gas", 1100, 550);
    Button* brake = button(c, "Brake", 100, 550);
    const Vec2 onGas{1150, 570}, onBrake{150, 570};

    ui->pointerDown(1, onGas);
    ui->pointerDown(2, onBrake);
    EXPECT_EQ(take(), (Log{"Gas down", "Brake down"}));
    EXPECT_TRUE(gas->held() && brake->held());
    ui->pointerUp(1, onGas);
    EXPECT_EQ(take(), (Log{"Gas up", "Gas click"}));
    EXPECT_TRUE(brake->held());
    ui->pointerMove(2, {640, 300});
    ui->pointerUp(2, {640, 300});
    EXPECT_EQ(take(), (Log{"Brake up"}));

    // Two fingers on one pedal: it is released only when the last one lifts.
    ui->pointerDown(1, onGas);
    ui->pointerDown(2, onGas);
    ui->pointerUp(1, onGas);
    EXPECT_EQ(take(), (Log{"Gas down", "Gas click"}));
    EXPECT_TRUE(gas->held());
    ui->pointerUp(2, onGas);
    EXPECT_EQ(take(), (Log{"Gas up", "Gas click"}));

    // A finger whose lift was lost lets go of its old pedal before pressing the new one.
    ui->pointerDown(3, onGas);
    ui->pointerDown(3, onBrake);
    EXPECT_EQ(take(), (Log{"Gas down", "Gas up", "Brake down"}));
    ui->pointerUp(3, onBrake);
    take();
}

TEST_F(Routing, AThumbSlidesBetweenHeldControlsAndLetsGoOffThem) {
    SceneObject* c = canvas("Canvas");
    button(c, "Left", 40, 550);
    Button* right = button(c, "Right", 140, 550); // touching Left's right edge
    Button* menu = button(c, "Menu", 240, 550);
    menu->onDown.clear();
    menu->onUp.clear();
    const Vec2 onLeft{90, 570}, onRight{190, 570}, onMenu{290, 570}, empty{640, 300};

    ui->pointerDown(1, onLeft);
    ui->pointerMove(1, {120, 575}); // still on Left: nothing changes
    ui->pointerMove(1, onRight);
    EXPECT_EQ(take(), (Log{"Left down", "Left up", "Right down"}));
    EXPECT_TRUE(right->held());
    ui->pointerMove(1, onMenu); // a tap-only button is no held control: the thumb lets go
    EXPECT_FALSE(right->held());
    ui->pointerMove(1, empty);
    ui->pointerMove(1, onLeft); // back onto a held control
    ui->pointerUp(1, onLeft);
    EXPECT_EQ(take(), (Log{"Right up", "Left down", "Left up", "Left click"}));

    // The mouse slides the same way; a second finger keeps its own control meanwhile.
    ui->pointerDown(2, onRight);
    ui->pointerDown(0, onLeft);
    ui->pointerMove(0, empty);
    ui->pointerUp(0, empty);
    EXPECT_EQ(take(), (Log{"Right down", "Left down", "Left up"}));
    EXPECT_TRUE(right->held());
    ui->pointerUp(2, onRight);
    take();

    // A press that starts on a tap-only button never picks up a held control.
    ui->pointerDown(1, onMenu);
    ui->pointerMove(1, onRight);
    ui->pointerUp(1, onRight);
    EXPECT_EQ(take(), Log{});
    EXPECT_FALSE(right->held());
}

TEST_F(Routing, APointerAreaHearsPressesOnItsRectAndTheirReleaseAnywhere) {
    // The window is twice the reference canvas: presses report window pixels.
    ui->setWindowSize({2560, 1440});
    SceneObject* c = canvas("Canvas");
    Pad* pad = box(c, "Pad", 400, 0, 880, 720)->addComponent<Pad>();
    button(c, "Over", 1100, 600); // a button on the pad takes its own touches
    ui->pointerDown(5, {1000, 400}, 1);
    ui->pointerMove(5, {100, 100});
    ui->pointerUp(5, {100, 100}, 0); // off the pad, and the finger moved up a place
    ui->pointerDown(0, {2300, 1250});
    ui->pointerUp(0, {2300, 1250});
    tapAt({200, 200}); // left of the pad: nothing
    EXPECT_EQ(pad->heard, (Log{"down 1 1000,400", "up 0 100,100"}));
    EXPECT_EQ(take(), (Log{"Over down", "Over up", "Over click"}));
    // It is reached by scripted drags, but the arrow keys never rest on it.
    Vec2 at;
    std::string error;
    ASSERT_TRUE(ui->pressPoint(pad->object(), at, error)) << error;
    EXPECT_EQ(at, (Vec2{1680, 720}));
    ui->pointerDown(0, {1000, 400});
    ui->pointerUp(0, {1000, 400});
    ui->keyDown("right");
    EXPECT_NE(ui->focused(), pad);
    pad->interactable = false;
    EXPECT_FALSE(ui->pressPoint(pad->object(), at, error));
}

TEST_F(Routing, KeysAndControllerButtonsActExactlyLikeTouches) {
    SceneObject* c = canvas("Canvas");
    Button* jump = button(c, "Jump", 100, 100);
    jump->key = "Space"; // authored case does not matter
    Button* hidden = button(c, "Hidden", 300, 100);
    hidden->key = "space";
    hidden->object().setActive(false);
    Button* horn = button(c, "Horn", 500, 100);
    horn->controllerButton = "pad_a";

    ui->keyDown("space");
    EXPECT_EQ(jump->look(), WidgetLook::Pressed);
    ui->keyDown("space"); // auto-repeat
    ui->keyUp("space");
    EXPECT_EQ(take(), clickOf("Jump"));

    ui->keyDown("space");
    jump->interactable = false;
    ui->keyUp("space");
    EXPECT_EQ(take(), (Log{"Jump down", "Jump up"}));
    ui->keyDown("space"); // not interactable: nothing
    ui->keyUp("space");
    EXPECT_EQ(take(), Log{});

    ui->keyDown("a"); // the key "a" is not the controller's "pad_a"
    ui->keyUp("a");
    ui->keyDown("pad_a");
    ui->keyUp("pad_a");
    EXPECT_EQ(take(), clickOf("Horn"));
}

TEST_F(Routing, BindingsRunComponentAndSceneObjectOperations) {
    SceneObject* c = canvas("Canvas");
    SceneObject* panel = box(c, "Panel", 200, 200, 400, 300);
    panel->addComponent<Image>();
    Button* close = box(panel, "Close", 350, 0, 50, 50)->addComponent<Button>();
    close->onClick = {note("closing"), Binding{panel, "SceneObject", "Hide", {}}};
    std::string error;
    ASSERT_TRUE(ui->tap(close->object(), error)) << error;
    EXPECT_EQ(take(), Log{"closing"});
    EXPECT_FALSE(panel->activeSelf());

    Slider* volume = box(c, "Volume", 100, 600, 200, 20)->addComponent<Slider>();
    volume->onValueChanged = {call("Value")};
    ui->pointerDown(4, {150, 610}); // a quarter of the way along
    ui->pointerMove(4, {250, 615});
    ui->pointerMove(4, {900, 100}); // past the end: the far end
    ui->pointerUp(4, {900, 100});
    ui->pointerMove(4, {100, 610}); // let go: no longer follows
    EXPECT_EQ(take(), (Log{"value 0.25", "value 0.75", "value 1"}));
    EXPECT_FALSE(volume->held());
}

TEST_F(Routing, ScenarioHelpersCheckTheTargetAndGoThroughTheRouting) {
    SceneObject* c = canvas("Canvas");
    Button* go = button(c, "Go", 100, 100);
    Button* inactive = button(c, "Inactive", 300, 100);
    inactive->object().setActive(false);
    Button* locked = button(c, "Locked", 500, 100);
    locked->interactable = false;
    Button* covered = button(c, "Covered", 700, 100);
    box(c, "Popup", 650, 50, 300, 200)->addComponent<Image>();
    Button* away = button(c, "Away", 1300, 100);
    SceneObject* plain = box(c, "Plain", 100, 400, 50, 50);
    SceneObject* off = canvas("Off");
    Button* onOff = button(off, "OnOff", 100, 100);
    off->getComponent<Canvas>()->setEnabled(false);

    std::string error;
    EXPECT_TRUE(ui->tap(go->object(), error)) << error;
    EXPECT_EQ(take(), clickOf("Go"));

    const struct {
        SceneObject* target;
        const char* error;
    } failures[] = {
        {&inactive->object(), "/Canvas/Inactive is not active"},
        {&locked->object(), "/Canvas/Locked is not interactable"},
        {&covered->object(), "/Canvas/Covered is covered by /Canvas/Popup"},
        {&away->object(), "/Canvas/Away is off screen (its centre is at 1350, 125)"},
        {plain, "/Canvas/Plain has no Button"},
        {&onOff->object(), "/Off/OnOff is not on an enabled screen canvas"},
    };
    for (const auto& f : failures) {
        error.clear();
        EXPECT_FALSE(ui->tap(*f.target, error));
        EXPECT_EQ(error, f.error);
    }
    EXPECT_EQ(take(), Log{}); // a refused tap touches nothing

    // Held pedals: down, hidden meanwhile, up still lets go.
    EXPECT_TRUE(ui->press(go->object(), error)) << error;
    EXPECT_FALSE(ui->press(go->object(), error));
    EXPECT_EQ(error, "/Canvas/Go is already held down");
    go->object().setActive(false);
    EXPECT_TRUE(ui->release(go->object(), error)) << error;
    EXPECT_EQ(take(), (Log{"Go down", "Go up"}));
    EXPECT_FALSE(ui->release(go->object(), error));
    EXPECT_EQ(error, "/Canvas/Go is not held down (no down before this up)");

    Slider* music = box(c, "Music", 100, 600, 200, 20)->addComponent<Slider>();
    music->onValueChanged = {call("Value")};
    EXPECT_TRUE(ui->slide(music->object(), 0.3f, error)) << error;
    EXPECT_FLOAT_EQ(music->value, 0.3f);
    EXPECT_TRUE(ui->slide(music->object(), 0.3f, error)); // unchanged: no handlers
    EXPECT_EQ(take(), Log{"value 0.3"});
    EXPECT_FALSE(ui->slide(go->object(), 0.5f, error));
    EXPECT_EQ(error, "/Canvas/Go has no Slider");
}

} // namespace
