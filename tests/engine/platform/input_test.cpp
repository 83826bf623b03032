// The frame's input as the devices and scenarios fill it: touches listed in the order the fingers
// came down (a lifted finger closes the gap), the mouse kept apart, pointer motion as axes, and
// the scripted input of scenarios arriving after the platform's own events.
#include "engine/platform/input.h"
#include "engine/platform/scripted_input.h"

#include <gtest/gtest.h>

using namespace engine;
using Kind = PointerEvent::Kind;

namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() { in.setWindowSize({1280, 720}); }
    Input in;
};

TEST_F(InputTest, TouchesKeepTheOrderTheFingersCameDown) {
    in.pointer({Kind::Down, 7, {10, 10}});
    in.pointer({Kind::Down, 3, {20, 20}});
    in.pointer({Kind::Down, 0, {500, 500}}); // the mouse is no touch
    in.pointer({Kind::Down, 5, {30, 30}});
    ASSERT_EQ(in.touchCount(), 3);
    EXPECT_EQ(in.touch(0).id, 7);
    EXPECT_EQ(in.touch(1).id, 3);
    EXPECT_EQ(in.touch(2).id, 5);
    EXPECT_EQ(in.pointerEvents()[1].touchIndex, 1);
    EXPECT_EQ(in.pointerEvents()[2].touchIndex, -1);

    in.pointer({Kind::Move, 3, {25, 40}});
    EXPECT_EQ(in.touch(1).position, (Vec2{25, 40}));
    in.pointer({Kind::Up, 7, {10, 10}});
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).id, 3);
    EXPECT_EQ(in.touch(1).id, 5);
    EXPECT_EQ(in.pointerEvents().back().touchIndex, 0); // where it was when lifted
    // A finger that lost its down only hovers: no touch, no motion.
    in.pointer({Kind::Move, 9, {900, 900}});
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_TRUE(in.pointerHeld());
    in.pointer({Kind::Up, 3, {0, 0}});
    in.pointer({Kind::Up, 5, {0, 0}});
    EXPECT_TRUE(in.pointerHeld()); // the mouse button still is
    in.pointer({Kind::Up, 0, {0, 0}});
    EXPECT_FALSE(in.pointerHeld());
}

TEST_F(InputTest, PointerMotionAndTheWheelAreAxesForOneFrame) {
    in.pointer({Kind::Move, 0, {100, 100}});
    in.beginFrame();
    in.pointer({Kind::Move, 0, {172, 64}}); // 72 px right, 36 px up: 2 and 1 twentieths of 720
    in.addScroll(1.5f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 2);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 1);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 1.5f);
    in.beginFrame();
    // A finger landing far away is no motion; its moves are.
    in.pointer({Kind::Down, 4, {1000, 600}});
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    in.pointer({Kind::Move, 4, {1036, 600}});
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0);
}

TEST_F(InputTest, ScriptedInputArrivesInTheNextFrameAndKeysStayHeld) {
    ScriptedInput script;
    script.pointer({Kind::Down, ScriptedInput::kFinger, {50, 60}});
    script.scroll(-2);
    script.holdKey("up", true);
    in.beginFrame();
    script.apply(in);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), -2);
    EXPECT_TRUE(in.keyDown("up"));
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
    in.beginFrame();
    script.apply(in); // nothing new: the key stays held, the wheel is still
    EXPECT_TRUE(in.key("up"));
    EXPECT_FALSE(in.keyDown("up"));
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 0);
    script.holdKey("up", false);
    in.beginFrame();
    script.apply(in);
    EXPECT_TRUE(in.keyUp("up"));
    EXPECT_FALSE(in.key("up"));
}

} // namespace
