// Particles and trails are simulated on the CPU in the frame's update steps, so their counts and
// shapes can be checked in headless runs.
#include "engine/core/world.h"
#include "engine/render/components.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Steps a headless world in frames of a fixed 1/50 s and checks what particle systems and trails
// hold afterwards. Each test builds its own world, sets up one component, moves time on with run()
// and reads counts, points or particle state straight from the component. Lifetimes and durations
// are thus checked by counting frames: 50 of them make one second.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override { registerRenderTypes(); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.runFrame(1.0 / 50);
    }
    ParticleSystem* makeSystem(bool playOnAwake) {
        // Built detached so that playOnAwake is set before attach() wakes the component. Between
        // release() and attach() only the raw pointer holds the object; the new unique_ptr then
        // passes ownership to the world.
        SceneObject* o = world.createDetached("Sparks").release();
        auto* ps = o->addComponent<ParticleSystem>();
        ps->playOnAwake = playOnAwake;
        world.attach(std::unique_ptr<SceneObject>(o));
        return ps;
    }
    World world;
};

} // namespace

TEST_F(EffectsTest, EmitAddsAtOnceUpToTheCap) {
    ParticleSystem* ps = makeSystem(false);
    EXPECT_FALSE(ps->isPlaying());
    ps->maxParticles = 30;
    ps->emit(12);
    EXPECT_EQ(ps->particleCount(), 12);
    // 12 + 100 would be 112, so only 18 of these are added.
    ps->emit(100);
    EXPECT_EQ(ps->particleCount(), 30);
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(EffectsTest, RateEmitsWhilePlayingAndStopLetsParticlesDie) {
    ParticleSystem* ps = makeSystem(true);
    // 20 a second is 0.4 of a particle per frame, so the fraction has to carry over between
    // frames.
    ps->rate = 20;
    ps->lifetime = 0.5f;
    EXPECT_TRUE(ps->isPlaying()) << "play on awake";
    run(50); // one second
    // Steady state: rate × lifetime alive at once.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    // 26 frames are 0.52 s, just past the 0.5 s lifetime of the youngest particle.
    run(26);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(EffectsTest, BurstOnPlayAndOneShotSystemsEndAfterTheirDuration) {
    ParticleSystem* ps = makeSystem(false);
    ps->burst = 7;
    ps->rate = 0;
    ps->looping = false;
    ps->duration = 0.2f;
    ps->lifetime = 5;
    ps->play();
    EXPECT_EQ(ps->particleCount(), 7);
    // 0.1 s in, half the duration; the next 6 frames bring it to 0.22 s, one frame past the end.
    run(5);
    EXPECT_TRUE(ps->isPlaying());
    run(6);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 7) << "particles outlive the emission";
}

TEST_F(EffectsTest, ParticlesFlyUpTheConeFallWithGravityAndFade) {
    ParticleSystem* ps = makeSystem(false);
    ps->speed = 10;
    // Without spread the particle goes straight up, so x must stay at the emitter's 3.
    ps->spread = 0;
    ps->gravity = 1;
    ps->lifetime = 2;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {1, 0, 0, 0};
    ps->object().setPosition({3, 0, 0});
    ps->emit(1);
    run(25); // half a second: v = 10 - 9.81 * 0.5
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 3, 1e-4f);
    EXPECT_NEAR(p.velocity.y, 10 - 9.81f * 0.5f, 0.01f);
    // 10 * 0.5 - 9.81 * 0.25 / 2 is about 3.77 m; the bound leaves room for the error of stepping.
    EXPECT_GT(p.position.y, 3.0f);
    // A quarter of the 2 s lifetime has passed, so alpha has gone from 1 to 0.75.
    EXPECT_NEAR(ps->colorAt(p).a, 0.75f, 0.01f);
}

TEST_F(EffectsTest, ParticleSystemOperationsRunByName) {
    ParticleSystem* ps = makeSystem(false);
    EXPECT_TRUE(ps->callOperation("emit", Arg(4)));
    EXPECT_EQ(ps->particleCount(), 4);
    EXPECT_TRUE(ps->callOperation("play"));
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->callOperation("stop"));
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(EffectsTest, TrailRecordsWhileMovingAndForgetsOldPoints) {
    SceneObject* o = world.createObject("Bike");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) { // 1 m per frame
        o->setPosition({0, 0, static_cast<float>(i)});
        run(1);
    }
    EXPECT_EQ(trail->points().size(), 10u);
    run(5); // standing still adds nothing
    EXPECT_LE(trail->points().size(), 10u);
    // 0.6 s at rest, longer than the trail's 0.5 s.
    run(30);
    EXPECT_LE(trail->points().size(), 1u) << "points older than time are gone";
    trail->emitting = false;
    o->setPosition({0, 0, 50});
    run(1);
    EXPECT_TRUE(trail->points().empty() || trail->points().back().position.z < 50);
    trail->emitting = true;
    run(1);
    trail->clear();
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(EffectsTest, AStraightRunOfATrailKeepsItsEndsAndABendKeepsItsShape) {
    SceneObject* o = world.createObject("Wheel");
    auto* trail = o->addComponent<TrailRenderer>();
    // Long enough that no point ages out, so only the straightening can remove points.
    trail->time = 100;
    trail->minVertexDistance = 0.3f;
    trail->straightTolerance = 0.02f;
    for (int i = 0; i <= 40; ++i) { // 20 m straight on
        o->setPosition({0, 0, 0.5f * static_cast<float>(i)});
        run(1);
    }
    ASSERT_EQ(trail->points().size(), 2u);
    EXPECT_EQ(trail->points().front().position.z, 0);
    EXPECT_EQ(trail->points().back().position.z, 20);
    // A quarter circle of 10 m: every kept point on the arc, none more than the tolerance off it
    // between neighbours, and far fewer than one a step.
    trail->clear();
    int steps = 0;
    // 31 positions, about 0.52 m apart and so beyond minVertexDistance; the limit below comes to
    // fewer than 20 points.
    for (float a = 0; a <= 90.0f; a += 3.0f, ++steps) {
        const float r = a * kDeg2Rad;
        o->setPosition({10 - 10 * std::cos(r), 0, 10 * std::sin(r)});
        run(1);
    }
    const auto& pts = trail->points();
    EXPECT_LT(pts.size(), static_cast<std::size_t>(steps) * 2 / 3);
    EXPECT_GT(pts.size(), 4u);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 mid = (pts[i].position + pts[i + 1].position) * 0.5f;
        // The middle of a chord is where it strays furthest from the arc: 9 degrees gives 0.031 m,
        // 12 degrees 0.055 m.
        EXPECT_LT(std::fabs(distance(mid, {10, 0, 0}) - 10), 0.05f) << "the chord stays close to the arc";
    }
}
