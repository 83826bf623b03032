// Tweens on a live world: where each kind lands, ease curves, loops and ping-pong, game and real
// time through the pause, delays, and the ways a tween ends (cancel by id or owner, a destroyed
// target or owner, completion calls that start another tween).
#include "kits/tween/tween.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

namespace tw = kits::tween;
using engine::Vec3;

namespace {

// A binary fraction, so frame sums land exactly on the tween's times.
constexpr double kFrame = 0.125;

// Both pointers belong to the world. The box is what most tweens move, and the Image on a second
// object serves as an owner for tweens, so ending by owner can be told apart from ending by
// target.
class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        engine::log::setQuiet(true);
        engine::registerUiTypes();
        tw::registerTweenTypes();
        box = world.createObject("box");
        owner = world.createObject("owner")->addComponent<engine::Image>();
    }
    // Eight frames make exactly one second, so frames(4) stands half-way through a one-second
    // tween.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(kFrame);
    }
    engine::World world;
    engine::SceneObject* box = nullptr;
    engine::Component* owner = nullptr;
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TweenEase, CurvesRunFromZeroToOneAndClamp) {
    // Each curve must start at 0 and end at 1. Inputs outside that range, here -3 and 7, must give
    // the end values instead of running on along the curve.
    for (tw::Ease e : {tw::Ease::Linear, tw::Ease::InQuad, tw::Ease::OutQuad, tw::Ease::InOutQuad,
                       tw::Ease::InCubic, tw::Ease::OutCubic, tw::Ease::InOutCubic, tw::Ease::InOutSine,
                       tw::Ease::OutBack, tw::Ease::OutBounce}) {
        EXPECT_NEAR(tw::ease(e, 0), 0, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(tw::ease(e, 1), 1, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(tw::ease(e, -3), 0, 1e-5f);
        EXPECT_NEAR(tw::ease(e, 7), 1, 1e-5f);
    }
    // The quadratic gives 0.5 * 0.5 = 0.25, while the in-out form is symmetric and crosses one
    // half in the middle.
    EXPECT_NEAR(tw::ease(tw::Ease::InQuad, 0.5f), 0.25f, 1e-6f);
    EXPECT_NEAR(tw::ease(tw::Ease::InOutQuad, 0.5f), 0.5f, 1e-6f);
    EXPECT_GT(tw::ease(tw::Ease::OutBack, 0.8f), 1.0f); // the overshoot
}

TEST_F(TweenTest, EachKindLandsOnItsTargetAndCallsCompletionOnce) {
    auto* picture = box->addComponent<engine::Image>();
    auto* caption = box->addComponent<engine::Text>();
    picture->fillAmount = 0;
    int completed = 0;
    tw::Options o;
    o.onComplete = [&] { ++completed; };
    // Only the move gets the options with the callback, so the count at the end is the move's
    // alone, although five tweens run side by side.
    tw::Id m = tw::move(*box, {10, 0, 0}, 1, o);
    tw::scale(*box, {2, 2, 2}, 1);
    tw::colour(*picture, engine::Color{1, 0, 0, 0}, 1);
    tw::colour(*caption, engine::Color::black(), 1);
    tw::fill(*picture, 1, 1);
    // Half a second in, each value is half-way: position 0 to 10 gives 5, scale 1 to 2 gives 1.5,
    // and alpha 1 to 0 gives 0.5.
    frames(4);
    expectNear(box->localPosition(), {5, 0, 0});
    expectNear(box->localScale(), {1.5f, 1.5f, 1.5f});
    EXPECT_NEAR(picture->fillAmount, 0.5f, 1e-4f);
    EXPECT_NEAR(picture->color.a, 0.5f, 1e-4f);
    EXPECT_TRUE(tw::running(m));
    frames(4);
    expectNear(box->localPosition(), {10, 0, 0});
    // Colours are compared exactly, so the last step has to leave the target value itself and not
    // one that is merely close.
    EXPECT_EQ(picture->color, (engine::Color{1, 0, 0, 0}));
    EXPECT_EQ(caption->color, engine::Color::black());
    EXPECT_FLOAT_EQ(picture->fillAmount, 1);
    EXPECT_FALSE(tw::running(m));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RestartAndPingPongLoopTheirCountThenRest) {
    tw::Options o;
    o.loop = tw::Loop::PingPong;
    o.repeats = 2; // there, back, there
    tw::move(*box, {4, 0, 0}, 1, o);
    frames(4);
    expectNear(box->localPosition(), {2, 0, 0});
    frames(8); // 1.5 s: half-way back
    expectNear(box->localPosition(), {2, 0, 0});
    // Fifteen frames are 1.875 s, so 0.875 of the way back is done: 4 * (1 - 0.875) = 0.5.
    frames(3);
    EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-4f);
    // At 4.375 s the three one-second legs are long over. The third leg ran forwards, so the box
    // rests at 4 and not at its start.
    frames(20);
    expectNear(box->localPosition(), {4, 0, 0});

    auto* other = world.createObject("other");
    tw::Options r;
    r.loop = tw::Loop::Restart; // forever
    tw::Id id = tw::move(*other, {0, 1, 0}, 1, r);
    // 18 frames are 2.25 s. Each round starts again from 0, which puts the third round a quarter
    // of the way up.
    frames(18);
    EXPECT_NEAR(other->localPosition().y, 0.25f, 1e-4f);
    EXPECT_TRUE(tw::running(id));
}

TEST_F(TweenTest, RealTimeRunsThroughThePauseGameTimeWaits) {
    auto* other = world.createObject("other");
    tw::Options real;
    real.realTime = true;
    tw::move(*box, {1, 0, 0}, 1, real);
    tw::move(*other, {1, 0, 0}, 1);
    // With a time scale of 0 game time stands still, so only the tween on real time covers its 0.5
    // s.
    world.time().timeScale = 0;
    frames(4);
    EXPECT_NEAR(box->localPosition().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(other->localPosition().x, 0);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItStarts) {
    tw::Options o;
    o.delay = 0.5f;
    tw::move(*box, {10, 0, 0}, 1, o);
    frames(2);
    box->setLocalPosition({4, 0, 0}); // moved by something else before the tween starts
    frames(2);                        // 0.5 s: starts now, from 4
    EXPECT_NEAR(box->localPosition().x, 4, 1e-4f);
    // Half of the way from 4 to 10 is 7. A start value read when the tween was made would give 5
    // here.
    frames(4);
    EXPECT_NEAR(box->localPosition().x, 7, 1e-4f);
}

TEST_F(TweenTest, CancelByIdOrOwnerStopsWhereItStandsWithoutCompletion) {
    auto* other = world.createObject("other");
    bool completed = false;
    tw::Options mine;
    // The two owned tweens act on different objects, so a cancel that matched targets instead of
    // owners could not find both.
    mine.owner = owner;
    mine.onComplete = [&] { completed = true; };
    tw::move(*box, {10, 0, 0}, 1, mine);
    tw::scale(*other, {3, 3, 3}, 1, mine);
    tw::Id theirs = tw::move(*other, {10, 0, 0}, 1);
    // After 0.375 s the move stands at 3.75 and the scale at 1 + 2 * 0.375 = 1.75. Both must still
    // be there after ten more frames.
    frames(3);
    EXPECT_EQ(tw::cancel(*owner), 2);
    frames(10);
    EXPECT_NEAR(box->localPosition().x, 3.75f, 1e-4f);
    EXPECT_NEAR(other->localScale().x, 1.75f, 1e-4f);
    EXPECT_NEAR(other->localPosition().x, 10, 1e-4f); // someone else's runs on
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tw::cancel(theirs)); // already over
}

TEST_F(TweenTest, EndsWithItsOwnerOrItsTarget) {
    tw::Options mine;
    mine.owner = owner;
    tw::move(*box, {10, 0, 0}, 1, mine);
    auto* picture = world.createObject("picture")->addComponent<engine::Image>();
    picture->fillAmount = 0;
    tw::Id f = tw::fill(*picture, 1, 1);
    frames(2);
    // Two ways to end are covered at once: the whole object that holds the owner goes, but of the
    // picture only the Image component. The pointers must not be read after the next frame, while
    // the id may still be asked about.
    world.destroy(&owner->object());
    world.destroy(picture);
    frames(5); // both go at the end of the first of these frames, after one more step
    EXPECT_NEAR(box->localPosition().x, 3.75f, 1e-4f);
    EXPECT_FALSE(tw::running(f));
}

TEST_F(TweenTest, ACopiedObjectsTweensCanBeCancelled) {
    tw::move(*box, {10, 0, 0}, 1);
    frames(1);
    // The copy is taken while the box has a tween in progress. A tween started on the copy must
    // still be found by its id and by its owner.
    engine::SceneObject* copy = world.instantiate(*box);
    tw::Options mine;
    mine.owner = owner;
    tw::Id id = tw::scale(*copy, {2, 2, 2}, 1, mine);
    frames(1);
    EXPECT_TRUE(tw::running(id));
    // The move on the box has no owner, so just the scale counts.
    EXPECT_EQ(tw::cancel(*owner), 1);
    EXPECT_FALSE(tw::running(id));
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    tw::Options o;
    // The callback runs at 1 s with the box at 2. The next tween then has the last four of the 12
    // frames, which bring it half-way back to 1.
    o.onComplete = [this] { tw::move(*box, {0, 0, 0}, 1); };
    tw::move(*box, {2, 0, 0}, 1, o);
    frames(12);
    EXPECT_NEAR(box->localPosition().x, 1, 1e-4f);
    tw::Options zero;
    // A tween of no length has no share of time to work out. It must land on its target in the
    // first frame and be over.
    tw::Id z = tw::scale(*box, {5, 5, 5}, 0, zero);
    frames(1);
    expectNear(box->localScale(), {5, 5, 5});
    EXPECT_FALSE(tw::running(z));
}

} // namespace
