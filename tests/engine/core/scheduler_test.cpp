// Timed sequences and delayed calls: when they resume, in which order, and what stops them.
#include "recorder.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// Each test gets a fresh World holding one object with a Recorder, already one frame old. That
// first frame counts in frameCount, so the first frame a test runs itself is number 2.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder::registerType();
        journal().clear();
        log::setQuiet(true);
        obj = world.createObject("o");
        rec = obj->addComponent<Recorder>();
        // A zero-length frame gets the component's start-up calls over with. The second clear then
        // drops what they wrote, so tests see only their own entries.
        world.runFrame(0.0);
        journal().clear();
    }
    World world;
    SceneObject* obj = nullptr;
    Recorder* rec = nullptr;
};

// The tag is taken by value and so lives in the coroutine frame across the wait. The vector is
// held by reference and must outlive any resume. The end entry carries the frame number, which
// lets tests check exactly when it resumed.
Sequence waits(std::vector<std::string>& out, std::string tag, float seconds) {
    out.push_back(tag + ":begin");
    co_await WaitSeconds{seconds};
    out.push_back(tag + ":end@" + std::to_string(time().frameCount));
}

TEST_F(SchedulerTest, BodyRunsAtOnceThenResumesAfterGameTime) {
    std::vector<std::string> out;
    rec->startSequence(waits(out, "a", 0.05f));
    EXPECT_EQ(out, (std::vector<std::string>{"a:begin"}));
    // Four frames make 0.04 s, short of the 0.05 s wait. The fifth reaches it, and with the frame
    // from SetUp that is frame 6.
    for (int i = 0; i < 4; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(out.size(), 1u);
    world.runFrame(0.01);
    EXPECT_EQ(out.back(), "a:end@6");
}

TEST_F(SchedulerTest, ZeroWaitAndFrameWaitResumeNextFrameInStartOrder) {
    std::vector<std::string> out;
    // A coroutine lambda reads its captures through the lambda object, so it needs a named
    // variable that lives until the sequence ends; a temporary would leave it dangling after the
    // first suspension.
    auto frameWait = [&](std::string tag) -> Sequence {
        co_await WaitFrame{};
        out.push_back(tag);
    };
    rec->startSequence(waits(out, "z", 0.0f));
    rec->startSequence(frameWait("f"));
    out.clear();
    // Even a frame that adds no time resumes both waits, and neither resumes inside startSequence
    // itself.
    world.runFrame(0.0);
    EXPECT_EQ(out, (std::vector<std::string>{"z:end@2", "f"}));
}

TEST_F(SchedulerTest, GameTimeWaitsHoldWhilePausedRealTimeWaitsDoNot) {
    std::vector<std::string> out;
    auto real = [&]() -> Sequence {
        co_await WaitRealSeconds{0.05f};
        out.push_back("real");
    };
    rec->startSequence(waits(out, "game", 0.05f));
    rec->startSequence(real());
    world.time().timeScale = 0;
    // Ten frames add 0.1 s of real time, enough for the 0.05 s real wait, but no game time.
    for (int i = 0; i < 10; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(out, (std::vector<std::string>{"game:begin", "real"}));
    world.time().timeScale = 1;
    for (int i = 0; i < 6; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(SchedulerTest, DeactivationStopsSequencesDisablingDoesNot) {
    std::vector<std::string> out;
    rec->startSequence(waits(out, "a", 0.02f));
    rec->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01);
    // Two entries mean begin and end: the 0.02 s wait ran out while the component was disabled.
    EXPECT_EQ(out.size(), 2u) << "a disabled component's sequences go on";
    rec->setEnabled(true);
    rec->startSequence(waits(out, "b", 0.02f));
    // No frame runs between the two calls, so the stop must come from the deactivation itself and
    // not from a check in a later frame.
    obj->setActive(false);
    obj->setActive(true);
    for (int i = 0; i < 5; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(out.back(), "b:begin") << "deactivation stopped it for good";
    // The sequence is gone from the world's count, not merely left suspended.
    EXPECT_EQ(world.runningSequenceCount(), 0u);
}

TEST_F(SchedulerTest, StartByNameStopByNameAndNestedChildren) {
    // Starting by name gives a non-zero id on success; an unknown name gives 0 and a log message.
    EXPECT_NE(rec->startSequence("Wait", Arg(0.02f)), 0u);
    EXPECT_EQ(journal().back(), "r.wait-begin");
    rec->stopSequence("Wait");
    // Five frames go well past the 0.02 s wait, so a sequence still alive would have written its
    // end entry.
    for (int i = 0; i < 5; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r.wait-end"), 0);
    EXPECT_EQ(rec->startSequence("NoSuch"), 0u);
    EXPECT_TRUE(log::contains("Recorder has no sequence named NoSuch"));

    std::vector<std::string> out;
    auto parent = [&]() -> Sequence {
        out.push_back("p1");
        co_await waits(out, "child", 0.02f);
        out.push_back("p2");
    };
    rec->startSequence(parent());
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01);
    // Stops the test here on a wrong size, since the lines below index into the vector.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], "child:begin");
    // Nine characters cover "child:end" and leave off the frame number.
    EXPECT_EQ(out[2].substr(0, 9), "child:end");
    EXPECT_EQ(out[3], "p2") << "the parent resumes in the frame its child ends";
}

TEST_F(SchedulerTest, ManySequencesFinishingAtOnceKeepTheStackFlat) {
    // A parent awaiting 100,000 children that complete immediately must not grow the stack.
    int count = 0;
    auto instant = [&]() -> Sequence {
        ++count;
        co_return;
    };
    auto parent = [&]() -> Sequence {
        for (int i = 0; i < 100000; ++i)
            co_await instant();
    };
    rec->startSequence(parent());
    // No frame has run since the start, so the whole loop completes inside startSequence.
    EXPECT_EQ(count, 100000);
}

TEST_F(SchedulerTest, DelayedCallsRunInDueOrderTiesInScheduleOrderAndCancel) {
    rec->invoke("Bump", 0.03f);
    rec->invoke("Bump", 0.01f);
    rec->invokeRepeating("Bump", 0.02f, 0.02f);
    EXPECT_TRUE(rec->isInvoking("Bump"));
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01);
    // t=0.01: one; t=0.02: repeating; t=0.03: the 0.03 call (the repeat is due at 0.04).
    EXPECT_EQ(rec->counter, 3);
    // Game time reaches 0.04, when the repeat first due at 0.02 fires again.
    world.runFrame(0.01);
    EXPECT_EQ(rec->counter, 4);
    rec->cancelInvoke("Bump");
    EXPECT_FALSE(rec->isInvoking("Bump"));
    // These frames pass 0.06 and 0.08, when the repeat would have fired had it not been cancelled.
    for (int i = 0; i < 5; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(rec->counter, 4);
}

TEST_F(SchedulerTest, DelayedCallsSurviveDeactivationAndEndWithTheComponent) {
    rec->invoke("Bump", 0.02f);
    obj->setActive(false);
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01);
    // The object is still inactive here, so the call ran regardless of that.
    EXPECT_EQ(rec->counter, 1);
    obj->setActive(true);
    rec->invokeRepeating("Bump", 0.01f, 0.01f);
    world.destroy(obj);
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01); // must not touch the destroyed component
    // The check asks the world, because obj and rec must not be read after the destroy.
    EXPECT_EQ(world.find("o"), nullptr);
}

TEST_F(SchedulerTest, DelayedCallsStandStillWhilePaused) {
    rec->invoke("Bump", 0.02f);
    world.time().timeScale = 0;
    for (int i = 0; i < 10; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(rec->counter, 0);
    world.time().timeScale = 1;
    // The delay carries on from where the pause held it; 0.03 s is enough for the 0.02 s call,
    // which runs once.
    for (int i = 0; i < 3; ++i)
        world.runFrame(0.01);
    EXPECT_EQ(rec->counter, 1);
}

TEST_F(SchedulerTest, FrameOrderUpdateSequencesDelayedLate) {
    auto seq = [&]() -> Sequence {
        co_await WaitFrame{};
        journal().push_back("seq");
    };
    rec->startSequence(seq());
    rec->invoke("Bump", 0.0f);
    // Clearing after invoke means the "r.bump" entry below can only come from the frame, even
    // though the delay is zero.
    journal().clear();
    world.runFrame(0.01);
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.update", "seq", "r.bump", "r.late"}));
}

} // namespace
