// Keyboard and controller focus: arrows move between the widgets a touch could reach, the
// activation keys press the focused one, keys a button carries stay that button's, and a panel on
// top keeps both the focus and the back key to itself.
#include "ui_fixture.h"

using namespace engine;
using uitest::clickOf;
using uitest::Log;
using uitest::UiTest;

namespace {

class Focus : public UiTest {
protected:
    void key(const char* name) {
        ui->keyDown(name);
        ui->keyUp(name);
    }
    std::string focusName() const { return ui->focused() ? ui->focused()->object().name : "none"; }
};

TEST_F(Focus, ArrowsWalkTheGridAndActivationKeysPressTheFocusedButton) {
    // Two rows of three; the lower row is offset a little, as real layouts are.
    SceneObject* c = canvas("Canvas");
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            button(c, std::string(1, static_cast<char>('A' + row * 3 + col)), 200.0f + col * 200 + row * 20,
                   200.0f + row * 150);
    button(c, "Locked", 900, 200)->interactable = false;
    EXPECT_EQ(focusName(), "none");
    EXPECT_FALSE(ui->focusShown());

    const struct {
        const char* key;
        const char* focus;
    } steps[] = {
        {"down", "A"}, // no focus yet: the first in reading order, whatever the direction
        {"right", "B"}, {"right", "C"}, {"right", "C"}, // nothing further right that can be pressed
        {"down", "F"},  {"left", "E"},  {"up", "B"},    {"left", "A"}, {"left", "A"},
    };
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(focusName(), s.focus) << "after " << s.key;
    }
    EXPECT_TRUE(ui->focusShown());
    EXPECT_EQ(take(), Log{}) << "moving the focus presses nothing";

    for (const char* activation : {"return", "space", "pad_a"}) {
        key(activation);
        EXPECT_EQ(take(), clickOf("A")) << activation;
    }
    // A touch hides the frame and moves the focus to what was touched; the next arrow only shows it.
    tapAt({650, 220});
    EXPECT_EQ(take(), clickOf("C"));
    EXPECT_FALSE(ui->focusShown());
    key("left");
    EXPECT_EQ(focusName(), "C");
    EXPECT_TRUE(ui->focusShown());
    key("left");
    EXPECT_EQ(focusName(), "B");
    // The focused button hidden (the screen changed): the focus is gone, and the first activation
    // key only shows where it starts on what is left: the widget marked to start on, if any.
    ui->focused()->object().setActive(false);
    EXPECT_EQ(focusName(), "none");
    world.find("E")->getComponent<Button>()->focusFirst = true;
    key("return");
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(focusName(), "E");
    key("return");
    EXPECT_EQ(take(), clickOf("E"));
}

TEST_F(Focus, KeysButtonsCarryStayTheirsAndPanelsOnTopKeepFocusAndBack) {
    SceneObject* c = canvas("Canvas");
    Button* throttle = button(c, "Throttle", 1000, 500);
    throttle->key = "up";
    button(&throttle->object(), "W", 0, 0, 0, 0)->key = "w"; // a second key, with no area of its own
    button(c, "Menu", 100, 100);
    Button* back = button(c, "Back", 100, 600);
    back->key = "escape";
    key("up");
    EXPECT_EQ(take(), clickOf("Throttle")) << "a bound arrow is the button's, not the focus's";
    key("w");
    EXPECT_EQ(take(), clickOf("W")) << "reached where the button it sits on is";
    EXPECT_EQ(focusName(), "none");

    // A modal panel over everything with its own close button.
    SceneObject* panel = box(c, "Panel", 0, 0, 1280, 720);
    panel->addComponent<Image>();
    Button* close = button(panel, "Close", 600, 300);
    close->key = "escape";
    close->controllerButton = "pad_b";
    key("escape");
    EXPECT_EQ(take(), clickOf("Close")) << "only the top panel's back button";
    key("pad_b");
    EXPECT_EQ(take(), clickOf("Close"));
    // The covered throttle no longer takes its keys: the arrow works the focus, inside the panel.
    key("up");
    key("w");
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(focusName(), "Close");
    key("left");
    EXPECT_EQ(focusName(), "Close") << "nothing under the panel can take the focus";

    panel->setActive(false);
    key("escape");
    EXPECT_EQ(take(), clickOf("Back"));
}

TEST_F(Focus, LeftAndRightStepAFocusedSlider) {
    SceneObject* c = canvas("Canvas");
    auto* volume = box(c, "Volume", 200, 200, 300, 40)->addComponent<Slider>();
    volume->value = 0.5f;
    auto* level = box(c, "Level", 200, 300, 300, 40)->addComponent<Slider>();
    level->minValue = 0;
    level->maxValue = 5;
    level->wholeNumbers = true;
    key("down"); // focuses the first slider
    key("right");
    EXPECT_FLOAT_EQ(volume->value, 0.6f);
    key("left");
    key("left");
    EXPECT_FLOAT_EQ(volume->value, 0.4f);
    key("down");
    key("right");
    EXPECT_FLOAT_EQ(level->value, 1.0f);
    EXPECT_FLOAT_EQ(volume->value, 0.4f);
}

} // namespace
