// The small interface effects: the typing story text (character by character, never inside a
// UTF-8 character, held by a paused clock), the arrow row in its loop, the audio pause that
// survives loads, the not-enough-coins message, the element that switches itself off and the
// figure that counts up.
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "game/app/interface_effects.h"
#include "game/app/register_app_types.h"

#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
using game::AutoDisableElement;
using game::CallBackMethodCall;
using game::TypeWriterEffect;
using game::WallArrowAnimation;

struct Typed {
    std::vector<std::string> shown; // the text after each tenth of a second
    bool buttonShown = false;
    bool completed = false;
};

class InterfaceEffectsTest : public gametest::GameTest {
protected:
    /// Types `text` for `tenths` frames of 0.1 s and reports what was shown.
    Typed typeOut(const std::string& text, int tenths);
    /// Runs a row of `count` arrows lit 0.5 s each and reports the lit one every 0.5 s.
    std::vector<int> litArrows(int count, int steps);

    // The base fixture is set up first, then the types are registered, and the scene provider is
    // set before a test can ask for a load.
    void SetUp() override {
        GameTest::SetUp();
        game::registerAppTypes();
        world.setSceneProvider(&scenes);
    }
    void TearDown() override {
        // The pause is set through static calls and belongs to no world, so a test that stops
        // while paused would otherwise pass it on to the next one.
        AudioListener::setPause(false);
        GameTest::TearDown();
    }
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            world.runFrame(dt);
    }
};

// ---- typing ------------------------------------------------------------------------------------

Typed InterfaceEffectsTest::typeOut(const std::string& text, int tenths) {
    // The names matter: a test looks up "Next" after this returns. Call it once per test, or a
    // second page and button of the same names will join the first.
    SceneObject* page = world.createObject("Page");
    Text* widget = page->addComponent<Text>();
    SceneObject* next = world.createObject("Next");
    auto* typer = page->addComponent<TypeWriterEffect>();
    typer->fullText = text;
    typer->nextBtn = next;
    Typed out;
    for (int i = 0; i < tenths; ++i) {
        // One frame is one step of typing, and the text is sampled after it, so shown[0] is the
        // text after the first frame.
        world.runFrame(0.1);
        out.shown.push_back(widget->text);
        if (i == 0) {
            EXPECT_FALSE(next->activeSelf()) << "the button waits for the whole text";
        }
    }
    // Both flags are read after the last frame, so what they hold depends on how many tenths were
    // asked for.
    out.buttonShown = next->activeSelf();
    out.completed = gametest::logged("Completed");
    return out;
}

TEST_F(InterfaceEffectsTest, TextTypesOneCharacterAtATimeThenShowsTheButton) {
    // Five letters take five frames, the first appearing in the first frame. The last letter is
    // held for one more step, so the button needs a sixth frame.
    Typed five = typeOut("Hello", 5);
    EXPECT_EQ(five.shown, (std::vector<std::string>{"H", "He", "Hel", "Hell", "Hello"}));
    EXPECT_FALSE(five.buttonShown) << "0.4 s: the last character is still being held";
    EXPECT_FALSE(five.completed);
    world.runFrame(0.1);
    EXPECT_TRUE(world.find("Next")->activeSelf());
    EXPECT_TRUE(gametest::logged("Completed"));
}

TEST_F(InterfaceEffectsTest, TypingNeverCutsACharacterInTwo) {
    // Two-, three- and four-byte characters: every text shown ends on a character's last byte.
    Typed typed = typeOut("Ça✓🏍", 5);
    // The four characters take 2, 1, 3 and 4 bytes. The strings are compared byte by byte, so half
    // a character would not match. The fifth frame adds no text; it ends the hold on the last
    // character and shows the button.
    EXPECT_EQ(typed.shown, (std::vector<std::string>{"Ç", "Ça", "Ça✓", "Ça✓🏍", "Ça✓🏍"}));
    EXPECT_TRUE(typed.buttonShown);
}

TEST_F(InterfaceEffectsTest, AnEmptyTextShowsNothingAndNeverTheButton) {
    Typed typed = typeOut("", 10);
    // back() needs at least one sample, so the number of frames must not be 0.
    EXPECT_EQ(typed.shown.back(), "");
    EXPECT_FALSE(typed.buttonShown);
    EXPECT_FALSE(typed.completed);
}

TEST_F(InterfaceEffectsTest, APausedClockHoldsTheTypingAndTheArrows) {
    SceneObject* page = world.createObject("Page");
    Text* widget = page->addComponent<Text>();
    page->addComponent<TypeWriterEffect>()->fullText = "Wait";
    auto* row = world.createObject("Row")->addComponent<WallArrowAnimation>();
    // One step of the row now lasts as long as one frame and one typed character, so both effects
    // can be checked frame by frame.
    row->delayTime = 0.1f;
    for (int i = 0; i < 2; ++i)
        row->arrowArray.push_back(world.createObject("Arrow" + std::to_string(i)));
    frames(1, 0.1);
    world.time().timeScale = 0;
    // These 20 frames would be 2 s on a running clock, long enough to type the whole word and step
    // the row many times.
    frames(20, 0.1);
    EXPECT_EQ(widget->text, "W");
    EXPECT_EQ(row->arrayCounter, 0);
    world.time().timeScale = 1;
    // One frame moves each effect by exactly one step, so the time spent paused was not saved up
    // and caught up on.
    frames(1, 0.1);
    EXPECT_EQ(widget->text, "Wa");
    EXPECT_EQ(row->arrayCounter, 1);
}

// ---- the arrow row -----------------------------------------------------------------------------

std::vector<int> InterfaceEffectsTest::litArrows(int count, int steps) {
    auto* row = world.createObject("Row")->addComponent<WallArrowAnimation>();
    row->delayTime = 0.5f;
    std::vector<SceneObject*> arrows;
    for (int i = 0; i < count; ++i) {
        arrows.push_back(world.createObject("Arrow" + std::to_string(i)));
        // Lights the first arrow only, the state the row is expected to start from.
        arrows.back()->setActive(i == 0);
        row->arrowArray.push_back(arrows.back());
    }
    std::vector<int> lit;
    // Lets the row start before the first sample. After that the samples are 2 x 0.25 = 0.5 s
    // apart, the same as delayTime, so each one should find the next arrow lit.
    world.runFrame(0.25);
    for (int step = 0; step < steps; ++step) {
        // If no arrow is lit, which stays -1. If several are, it holds the last of them, so it
        // means something only together with the count checked below.
        int which = -1, on = 0;
        for (int i = 0; i < count; ++i)
            if (arrows[static_cast<std::size_t>(i)]->activeSelf()) which = i, ++on;
        EXPECT_EQ(on, 1) << "one arrow lit at a time";
        lit.push_back(which);
        frames(2, 0.25); // frames are capped at a third of a second
    }
    return lit;
}

TEST_F(InterfaceEffectsTest, ArrowsLightInTurnAndStartAgainAfterTheLast) {
    // Step n finds arrow n % 3: the eighth sample is step 7, and 7 % 3 is 1.
    EXPECT_EQ(litArrows(3, 8), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
}

TEST_F(InterfaceEffectsTest, TwoArrowsAlternate) {
    EXPECT_EQ(litArrows(2, 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(InterfaceEffectsTest, ARowOfOneKeepsItsArrowLit) {
    // With one arrow, the next to light is also the one to put out, so the row must leave it on.
    EXPECT_EQ(litArrows(1, 4), (std::vector<int>{0, 0, 0, 0}));
}

// ---- the bobbing arrow -------------------------------------------------------------------------

TEST_F(InterfaceEffectsTest, TheArrowBobsTwoWorldUnitsUpAndBackUntilHidden) {
    SceneObject* holder = world.createObject("Holder");
    holder->setLocalPosition({5, 1, 0});
    holder->setLocalScale({2, 2, 2}); // the rise is in world units, not the parent's
    SceneObject* arrow = world.createObject("Arrow");
    arrow->setParent(holder, false);
    arrow->setLocalPosition({0, 1, 0});
    arrow->addComponent<game::arrowMovement>();
    // Taken before the first frame, so it is the resting height: 1 for the holder plus 1 x 2 for
    // the scaled arrow, 3 in all. The top is then at 5, a rise of only 1 in local units.
    const float start = arrow->position().y;
    // The first frame lets the bob start; the next 50 frames of 0.02 s make the second it takes to
    // rise.
    frames(1, 0.02);
    frames(50, 0.02);
    EXPECT_NEAR(arrow->position().y, start + 2, 0.05) << "at the top after a second";
    EXPECT_NEAR(arrow->position().x, 5, 1e-4);
    frames(50, 0.02);
    EXPECT_NEAR(arrow->position().y, start, 0.05) << "and back down";
    // Half a second more leaves the arrow between its two ends when it is hidden.
    frames(25, 0.02);
    arrow->setActive(false);
    const float held = arrow->localPosition().y;
    frames(10, 0.02);
    arrow->setActive(true);
    frames(50, 0.02);
    EXPECT_FLOAT_EQ(arrow->localPosition().y, held) << "hiding ends the bob for good";
}

// ---- audio pause, not-enough-coins, auto-disable -------------------------------------------------

TEST_F(InterfaceEffectsTest, TheAudioPauseIsAFlagAndItsHolderOutlivesLoads) {
    // Both scenes are built by the same function, so each load brings a holder of its own to
    // compete with the one that was kept.
    auto scene = [](World& w) { w.createObject("AudioPause")->addComponent<CallBackMethodCall>(); };
    scenes.scenes["A"] = scene;
    scenes.scenes["B"] = scene;
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("A", error)) << error;
    frames(1, 0.02);
    // This pointer is used across the loads below, which works only because its object survives
    // them.
    auto* pause = world.find("AudioPause")->getComponent<CallBackMethodCall>();
    pause->PauseGame();
    pause->PauseGame();
    EXPECT_TRUE(AudioListener::getPause());
    pause->ResumeGame();
    EXPECT_FALSE(AudioListener::getPause()) << "two pauses are undone by one resume";

    for (const char* next : {"B", "A"}) {
        // loadScene() is followed by two frames before anything is counted, so that the new scene
        // is in and its extra holder has had time to go.
        ASSERT_TRUE(world.loadScene(next));
        frames(2, 0.02);
        int holders = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        world.forEachObject([&](SceneObject& o) { holders += o.name == "AudioPause"; });
        EXPECT_EQ(holders, 1) << next << ": the copy the scene brought removed itself";
        // The count alone would also pass if the new copy had replaced the old holder, so the
        // survivor is compared with the original object.
        EXPECT_EQ(world.find("AudioPause"), &pause->object());
    }
}

TEST_F(InterfaceEffectsTest, NoCoinsClosesTheMessage) {
    SceneObject* message = world.createObject("Message");
    auto* close = world.createObject("Close")->addComponent<game::NoCoins>();
    // The effect is given the text, but it is the object carrying that text that gets switched
    // off.
    close->noCoins = message->addComponent<Text>();
    close->NoEnougCoin();
    EXPECT_FALSE(message->activeSelf());
}

TEST_F(InterfaceEffectsTest, AutoDisableSwitchesOnlyItselfOffAfterOneAndAHalfSeconds) {
    SceneObject* element = world.createObject("Element");
    auto* self = element->addComponent<AutoDisableElement>();
    // The first frame starts the wait. Fourteen more make 1.4 s, still short of the limit, and the
    // fifteenth reaches 1.5 s.
    frames(1, 0.1);
    frames(14, 0.1);
    EXPECT_TRUE(self->enabled());
    frames(1, 0.1);
    EXPECT_FALSE(self->enabled());
    // Only the component is disabled; the object it sits on stays active.
    EXPECT_TRUE(element->activeSelf());
}

} // namespace

// ---- counting up -------------------------------------------------------------------------------

TEST_F(InterfaceEffectsTest, AFigureCountsUpFromZeroOnRealTimeAndOnFromWhatIsShown) {
    SceneObject* panel = world.createObject("Panel");
    Text* coins = panel->addComponent<Text>();
    // With a count of 1 s, each frame of 0.1 s adds a tenth of the way.
    panel->addComponent<game::CountUp>()->seconds = 1;
    // The calls add up, each going on from the frame where the last one stopped: 1 tenth shows 10,
    // and 4 more show 50.
    auto shownAfter = [&](int tenths) {
        frames(tenths, 0.1);
        return coins->text;
    };
    coins->text = "100";
    EXPECT_EQ(shownAfter(1), "10") << "written in a frame, the final figure never shows first";
    world.time().timeScale = 0; // the ride paused under the panel: the count goes on
    EXPECT_EQ(shownAfter(4), "50");
    world.time().timeScale = 1;
    // This makes 11 tenths in all, one past the end, and the figure stays at 100.
    EXPECT_EQ(shownAfter(6), "100");
    coins->text = "200"; // doubled while shown: on from 100
    // Half of the way from 100 to 200. Starting again from 0 would show 100 here.
    EXPECT_EQ(shownAfter(5), "150");
    EXPECT_EQ(shownAfter(6), "200");
    coins->text = "LOCKED"; // not a figure: shown as written
    EXPECT_EQ(shownAfter(1), "LOCKED");
    // The new figure is written while the panel is hidden. Half a second after it is shown, the
    // count from 0 has reached 20 of 40.
    panel->setActive(false); // shown again: from 0
    coins->text = "40";
    panel->setActive(true);
    EXPECT_EQ(shownAfter(5), "20");
}
