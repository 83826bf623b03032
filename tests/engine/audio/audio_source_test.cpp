// AudioSource without any audio system (pure logic runs): it keeps its playing state and position
// by the real frame clock × pitch, loops, ends, pauses and follows activation as it does with a device.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Length comes from the sample count alone: 1.0f gives 44100 zero samples and 2.0f gives 88200.
// Silence is enough, since the tests read state and position, not sound.
std::shared_ptr<AudioClip> silentClip(float seconds) {
    return std::make_shared<AudioClip>("Silent",
                                       std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100)));
}

// GoogleTest builds a fresh fixture for each test, so the world and source start new.
// AudioListener's fields are static and outlive it, which is why they are reset by hand.
class SourceLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioTypes();
        log::setQuiet(true);
        AudioListener::volume = 1;
        AudioListener::pause = false;
        object = world.createObject("Speaker");
        source = object->addComponent<AudioSource>();
        // With this off, it is a test's own play() that starts the source.
        source->playOnAwake = false;
        source->clip = silentClip(1.0f);
    }
    // Runs even when a failed ASSERT leaves a test early, so a pause left on can't hold sources in
    // later tests.
    void TearDown() override { AudioListener::pause = false; }
    // At the default step and pitch 1, ten frames play the fixture's one-second clip to its end.
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i)
            world.runFrame(dt);
    }

    World world;
    SceneObject* object = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SourceLogicTest, PlaysForTheClipLengthDividedByPitch) {
    struct Case {
        float pitch;
        int framesToEnd; // frames of 0.1 s
    };
    // Frames to the end are 1 s / pitch / 0.1 s, so pitch 2 needs 5 and pitch 0.5 needs 20. The
    // source is reused, so each pass relies on the one before having ended and rewound.
    for (Case c : {Case{1, 10}, Case{2, 5}, Case{0.5f, 20}}) {
        source->pitch = c.pitch;
        source->play();
        EXPECT_TRUE(source->isPlaying());
        // Stops one frame short of the end: at pitch 2, four frames put the position at 0.1 * 4 *
        // 2 = 0.8 s.
        frames(c.framesToEnd - 1);
        EXPECT_TRUE(source->isPlaying()) << "pitch " << c.pitch;
        EXPECT_NEAR(source->time(), 0.1 * (c.framesToEnd - 1) * c.pitch, 1e-4) << "pitch " << c.pitch;
        frames(1);
        EXPECT_FALSE(source->isPlaying()) << "pitch " << c.pitch;
        EXPECT_FLOAT_EQ(source->time(), 0.0f) << "an ended clip rewinds";
    }
}

TEST_F(SourceLogicTest, LoopsWrapAndRunOnRealTimeNotGameTime) {
    source->loop = true;
    source->play();
    world.time().timeScale = 0; // a paused game still hears its menu music
    // 1.3 s of frames in a 1 s loop wraps once and leaves the position at 0.3.
    frames(13);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3, 1e-4);
    // Clearing loop during playback takes effect at the next end: seven more frames go from 0.3 to
    // 1.0, where the source now stops.
    source->loop = false;
    frames(7);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceLogicTest, PauseStopAndTheGlobalPause) {
    source->play();
    frames(3);
    source->pause();
    EXPECT_FALSE(source->isPlaying());
    frames(3);
    EXPECT_NEAR(source->time(), 0.3, 1e-4) << "paused holds its place";
    source->unPause();
    EXPECT_TRUE(source->isPlaying());
    frames(2);
    EXPECT_NEAR(source->time(), 0.5, 1e-4);

    AudioListener::pause = true;
    frames(3);
    // isPlaying() therefore doesn't tell whether the position is advancing.
    EXPECT_TRUE(source->isPlaying()) << "the global pause holds sources without stopping them";
    EXPECT_NEAR(source->time(), 0.5, 1e-4);
    AudioListener::pause = false;
    frames(1);
    EXPECT_NEAR(source->time(), 0.6, 1e-4);

    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->unPause(); // nothing to resume
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceLogicTest, TimeSetBeforePlayIsWherePlayStarts) {
    // The engine sound starts each recording at a random place: clip, time, then play.
    source->setTime(0.75f);
    // A time set while stopped is kept as the starting point, and play() begins there instead of
    // at 0.
    source->play();
    EXPECT_NEAR(source->time(), 0.75, 1e-6);
    frames(2);
    EXPECT_NEAR(source->time(), 0.95, 1e-4);
    // The start place is used up by the first play(): this one goes to 0, not back to 0.75.
    source->play(); // a replay starts over
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // The position is clamped to stay below the clip's length, and a negative one becomes 0.
    source->setTime(5.0f); // past the end: just before it
    EXPECT_LT(source->time(), 1.0f);
    EXPECT_GT(source->time(), 0.99f);
    source->setTime(-1.0f);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(SourceLogicTest, ChangingTheClipStopsTheSource) {
    source->play();
    frames(2);
    // Assigning clip has side effects: it stops and rewinds the source at once, with no frame
    // needed in between.
    source->clip = silentClip(2.0f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->play();
    // 1.5 s is past the old clip's end but short of the new one's 2 s, so a stale length would
    // show here.
    frames(15);
    EXPECT_TRUE(source->isPlaying()) << "the new, longer clip plays";
    source->clip = nullptr;
    source->play();
    EXPECT_FALSE(source->isPlaying()) << "nothing to play";
}

TEST_F(SourceLogicTest, PlaysOnAwakeAndStopsWhenDeactivated) {
    auto* other = world.createObject("Music");
    // Deactivated before the component is added, so clip and loop can be set before activation
    // starts it. playOnAwake keeps its default here.
    other->setActive(false);
    auto* music = other->addComponent<AudioSource>();
    music->clip = silentClip(1.0f);
    music->loop = true;
    EXPECT_FALSE(music->isPlaying());
    other->setActive(true);
    EXPECT_TRUE(music->isPlaying()) << "playOnAwake starts it on activation";
    frames(2);
    // Deactivation acts as stop(), not pause(): the 0.2 s already played is dropped.
    other->setActive(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->time(), 0.0f);
    other->setActive(true);
    EXPECT_TRUE(music->isPlaying()) << "and again on each activation";
}

TEST_F(SourceLogicTest, FieldsAndOperationsThroughTheRegistry) {
    const TypeInfo* type = Registry::global().find("AudioSource");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_TRUE(type);
    for (const char* f : {"clip", "playOnAwake", "loop", "volume", "pitch", "mute", "minDistance",
                          "maxDistance", "dopplerLevel", "spatialBlend", "time", "isPlaying"})
        EXPECT_TRUE(type->field(f)) << f;
    ASSERT_TRUE(type->op("Play"));
    ASSERT_TRUE(type->op("Stop"));
    EXPECT_TRUE(source->callOperation("Play"));
    // Reading the state back through the registry shows that the operation and the field act on
    // the same source.
    EXPECT_EQ(type->field("isPlaying")->get(source), Scalar(true));
    EXPECT_TRUE(source->callOperation("Stop"));
    EXPECT_EQ(type->field("isPlaying")->get(source), Scalar(false));

    const TypeInfo* listener = Registry::global().find("AudioListener");
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->staticField("volume"));
    // 0.25 is exact in binary, so the comparison needs no tolerance.
    AudioListener::volume = 0.25f;
    EXPECT_EQ(listener->staticField("volume")->get(), Scalar(0.25f));
    AudioListener::volume = 1;
}

TEST_F(SourceLogicTest, ATemplateCopyStartsStoppedAtItsAuthoredPlace) {
    source->loop = true;
    source->setTime(0.4f);
    source->volume = 0.3f;
    source->play();
    auto copy = world.cloneDetached(*object);
    auto* copied = copy->getComponent<AudioSource>();
    ASSERT_TRUE(copied);
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_FLOAT_EQ(copied->volume, 0.3f);
    EXPECT_TRUE(copied->loop);
    EXPECT_EQ(copied->clip, source->clip);
    EXPECT_FLOAT_EQ(copied->time(), 0.0f) << "a playing source's running position is not copied";

    // Stopping comes first because setTime() on a playing source moves its running position, which
    // a copy doesn't take.
    source->stop();
    source->setTime(0.4f); // set while stopped: where play will start, so copies keep it
    auto again = world.cloneDetached(*object);
    EXPECT_FLOAT_EQ(again->getComponent<AudioSource>()->time(), 0.4f);
}

} // namespace
