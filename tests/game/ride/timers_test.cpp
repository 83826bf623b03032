// The timer family: the checkpoint time limit failing exactly once at 0.00, the new-bike countdown
// unlocking the lowest locked bike, the display timer's end flag, the start countdown's beat, and
// the pause holding every one of them.
#include "game/ride/timers.h"

#include "controls_timers_fixture.h"

#include <string>
#include <vector>

using namespace game;

namespace {

class TimersTest : public game::testing::RideFixture {
protected:
    // Prepares what a Timer needs before it is activated: a level record with a limit, the
    // manager's mode and level, and a running level. All of it must stand before makeTimer(),
    // because the timer copies its limit on activation.
    void SetUp() override {
        RideFixture::SetUp();
        // Mode 3 with two checkpoint levels; level 1 allows half a second.
        gm->modeInfo.resize(5);
        // The order gives the level index: level 0 gets ten seconds and level 1 half a second. The
        // short one is selected below, so a few frames are enough to run out.
        for (float limit : {10.0f, 0.5f}) {
            engine::SceneObject* root = live("CheckpointLevel");
            root->addComponent<LevelElements>()->timer = limit;
            gm->modeInfo[3].levels.push_back(root);
        }
        gm->currentMode = 3;
        gm->currentLevel = 1;
        gm->isGameStarted = true;
        gm->levelFailPanel = live("LevelFailPanel", false);
        // Set as well as the manager's currentMode, because the timer counts by this value: with
        // another mode here it stands still although the manager remains in mode 3.
        GameConstants::currentSelectedMode = 3;
    }

    // The object is already active, so the limit is loaded as soon as the component is added, and
    // the caller can read time before any frame has run. The label is connected after that.
    Timer* makeTimer() {
        engine::SceneObject* o = live("Timer");
        auto* label = o->addComponent<engine::Text>();
        auto* t = o->addComponent<Timer>();
        t->timerText = label;
        return t;
    }
    // Counts the log lines that contain the text anywhere in them. contains() could tell that a
    // failure was logged, but not that it was logged only once.
    static int countLines(const std::string& line) {
        int n = 0;
        for (const auto& l : engine::log::lines())
            if (l.find(line) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(TimersTest, TimerFailsTheLevelOnceWhenItReachesExactlyZero) {
    Timer* timer = makeTimer();
    EXPECT_FLOAT_EQ(timer->time, 0.5f) << "loaded from the level record at activation";
    EXPECT_TRUE(engine::log::contains("Timer"));
    frames(2, 0.125); // eighths sum exactly, so the limit lands on 0.00 itself
    EXPECT_EQ(timer->timerText->text, "0.25");
    EXPECT_FALSE(gm->levelFailPanel->activeSelf());
    // The remaining 0.25 s runs out in two more eighths. Zero itself ends the level; the timer
    // need not go below it.
    frames(2, 0.125);
    EXPECT_TRUE(gm->isGameCompleted);
    EXPECT_FALSE(gm->isGameStarted);
    EXPECT_TRUE(gm->levelFailPanel->activeSelf());
    EXPECT_EQ(timer->timerText->text, "0.00");
    EXPECT_FLOAT_EQ(timer->time, 0.0f);
    // Whatever restarts the level later, the timer never fails it a second time in this scene.
    gm->isGameStarted = true;
    gm->levelFailPanel->setActive(false);
    frames(10, 0.125);
    EXPECT_FALSE(gm->levelFailPanel->activeSelf());
    EXPECT_EQ(countLines("Current Mode = 3"), 1);
}

TEST_F(TimersTest, TimerStopsAtTheFinishLineSoTheSecondBeforeTheCompletePanelCannotFail) {
    Timer* timer = makeTimer();
    frames(2, 0.125);
    // Crossed with 0.25 s left. The eight frames that follow make a full second, so a timer still
    // counting would have failed the level after two of them.
    gm->NoteFinishLine();
    frames(8, 0.125);
    EXPECT_FLOAT_EQ(timer->time, 0.25f);
    EXPECT_EQ(timer->timerText->text, "0.25");
    EXPECT_FALSE(gm->isGameCompleted);
    EXPECT_FALSE(gm->levelFailPanel->activeSelf());
}

TEST_F(TimersTest, TimerCountsOnlyInCheckpointModeWhileTheLevelIsRidden) {
    // The first three rows have the wrong mode. The last two are in checkpoint mode, but the level
    // is either not started or already completed.
    struct Case {
        int mode;
        bool started;
        bool completed;
    };
    for (Case c : {Case{0, true, false}, Case{1, true, false}, Case{4, true, false}, Case{3, false, false},
                   Case{3, true, true}}) {
        GameConstants::currentSelectedMode = c.mode;
        // Gives the mode under test the same level records, so the timer finds its limit of half a
        // second and a standing clock is not caused by a missing level.
        gm->modeInfo[static_cast<std::size_t>(c.mode)].levels = gm->modeInfo[3].levels;
        gm->isGameStarted = c.started;
        gm->isGameCompleted = c.completed;
        Timer* timer = makeTimer();
        // A text the timer would not write itself, so any update of the display while it stands
        // still would be noticed.
        timer->timerText->text = "authored";
        frames(8, 0.125);
        EXPECT_FLOAT_EQ(timer->time, 0.5f) << "mode " << c.mode;
        EXPECT_EQ(timer->timerText->text, "authored") << "the display keeps its last text";
        EXPECT_FALSE(gm->levelFailPanel->activeSelf());
        world.destroy(&timer->object());
    }
}

TEST_F(TimersTest, TimerStartsFromTheFullLimitAtEachActivation) {
    Timer* timer = makeTimer();
    frames(2, 0.125);
    EXPECT_FLOAT_EQ(timer->time, 0.25f);
    // Deactivation drops the 0.25 s that was left and loads the limit of level 1 again. The level
    // is then changed while the timer is off, and the next activation takes the ten seconds of
    // level 0.
    timer->object().setActive(false);
    EXPECT_FLOAT_EQ(timer->time, 0.5f) << "reloaded at deactivation";
    gm->currentLevel = 0; // activation copies the controller's level afresh
    timer->object().setActive(true);
    EXPECT_FLOAT_EQ(timer->time, 10.0f);
}

class NewBikeCountdownTest : public TimersTest {
protected:
    // Built on an inactive object and switched on last, so that the label and the remaining
    // seconds are in place when the countdown starts. One button is visible and the other hidden,
    // because the end of the countdown swaps them.
    TimManager* makeCountdown(float remaining) {
        gm->TimmerButton = live("TimmerButton");
        gm->UnlockBikeButton = live("UnlockBikeButton", false);
        engine::SceneObject* o = live("TimeManager", false);
        auto* label = o->addComponent<engine::Text>();
        auto* countdown = o->addComponent<TimManager>();
        countdown->text = label;
        countdown->RemainingTime = remaining;
        o->setActive(true);
        return countdown;
    }
    // Looks for a line that begins with "Car" and ends with "Unlocked", whichever bike it names.
    // "New Bike Unlocked" does not match, as it begins differently; it is logged even when there
    // is no bike to give.
    static bool anyBikeUnlockedLine() {
        for (const auto& l : engine::log::lines())
            if (l.rfind("Car", 0) == 0 && l.ends_with("Unlocked")) return true;
        return false;
    }
};

TEST_F(NewBikeCountdownTest, TicksEverySecondThenUnlocksTheLowestLockedBike) {
    // With 0, 1, 5 and 10 owned the lowest gap is 2. Taking the first bike, or the one after the
    // highest owned, would give a different result.
    for (int i : {0, 1, 5, 10})
        prefs().setInt(key("Car", i), 1);
    TimManager* countdown = makeCountdown(3);
    EXPECT_EQ(TimManager::instance.get(), countdown);
    // Four quarter-second frames make one tick, so three seconds count down as 00:02, 00:01 and
    // 00:00.
    frames(4, 0.25);
    EXPECT_EQ(countdown->text->text, "00:02");
    frames(4, 0.25);
    EXPECT_EQ(countdown->text->text, "00:01");
    EXPECT_FALSE(gm->UnlockBikeButton->activeSelf());
    frames(4, 0.25);
    EXPECT_EQ(countdown->text->text, "00:00");
    EXPECT_TRUE(engine::log::contains("New Bike Unlocked"));
    EXPECT_FALSE(gm->TimmerButton->activeSelf());
    EXPECT_TRUE(gm->UnlockBikeButton->activeSelf());
    EXPECT_EQ(prefs().getInt("Car2"), 1);
    EXPECT_TRUE(engine::log::contains("Car2Unlocked"));
    EXPECT_EQ(prefs().getInt("Car3"), 0) << "one bike per countdown";
    // Three more seconds, as long as the first countdown, would unlock Car3 if the countdown
    // started over.
    frames(12, 0.25);
    EXPECT_EQ(prefs().getInt("Car3"), 0) << "the sequence has ended";
}

TEST_F(NewBikeCountdownTest, MinutesAndSecondsOnTheLabel) {
    TimManager* countdown = makeCountdown(300);
    // One tick leaves 299 seconds, which is 4 * 60 + 59.
    frames(4, 0.25);
    EXPECT_EQ(countdown->text->text, "04:59");
}

TEST_F(NewBikeCountdownTest, WithEveryBikeOwnedItStillShowsTheButtonAndWritesNothing) {
    for (int i = 0; i < 15; ++i)
        prefs().setInt(key("Car", i), 1);
    makeCountdown(1);
    frames(4, 0.25);
    EXPECT_TRUE(engine::log::contains("New Bike Unlocked"));
    EXPECT_TRUE(gm->UnlockBikeButton->activeSelf());
    EXPECT_FALSE(anyBikeUnlockedLine());
}

TEST_F(NewBikeCountdownTest, NoTimeLeftUnlocksAfterTheFirstTick) {
    for (float remaining : {0.0f, -5.0f}) {
        // The log and the bike are reset in each round. A line left from the first round would
        // satisfy the second, and Car0, unlocked in the first, would no longer be the lowest
        // locked bike.
        engine::log::clear();
        prefs().setInt("Car0", 0);
        TimManager* countdown = makeCountdown(remaining);
        // At 0.75 s nothing may have happened yet: even with zero or negative time the first
        // one-second tick is waited for, and the fourth frame completes it.
        frames(3, 0.25);
        EXPECT_FALSE(engine::log::contains("New Bike Unlocked")) << remaining;
        frames(1, 0.25);
        EXPECT_TRUE(engine::log::contains("Car0Unlocked")) << remaining;
        world.destroy(&countdown->object());
        // Lets the destroyed countdown go before the next round creates another.
        world.runFrame(0.01);
    }
}

TEST_F(NewBikeCountdownTest, DeactivationHoldsTheCountAndTheLatestCountdownWins) {
    TimManager* first = makeCountdown(10);
    frames(4, 0.25);
    // Off for two seconds with 9 left. The stored time must not move meanwhile, and one second
    // after reactivation it is 8, neither the original 10 nor a value reduced by the time spent
    // off.
    first->object().setActive(false);
    frames(8, 0.25);
    EXPECT_FLOAT_EQ(first->RemainingTime, 9);
    first->object().setActive(true);
    frames(4, 0.25);
    EXPECT_FLOAT_EQ(first->RemainingTime, 8) << "resumes from the stored time";

    // The handles are taken while both still exist, because a Ref can be tested after its target
    // is destroyed and a plain pointer cannot. They show that only the component goes and not the
    // object carrying it.
    engine::Ref<engine::SceneObject> firstObject = &first->object();
    engine::Ref<TimManager> firstRef = first;
    TimManager* second = makeCountdown(20);
    EXPECT_EQ(TimManager::instance.get(), second);
    world.runFrame(0.01);
    EXPECT_FALSE(firstRef) << "the earlier component is destroyed";
    EXPECT_TRUE(firstObject) << "its object stays";
}

TEST_F(TimersTest, TimmerScriptShowsTheValueBeforeEachStepAndEndsBelowZero) {
    engine::SceneObject* o = live("Timmer");
    auto* label = o->addComponent<engine::Text>();
    auto* t = o->addComponent<TimmerScript>();
    t->defaultTimerValue = 0.6f;
    t->timmerHasEnded = true; // cleared before the first frame
    world.runFrame(0.25);
    EXPECT_EQ(t->timerText.get(), label) << "the label on its own object";
    EXPECT_EQ(label->text, "1") << "0.6 rounds to 1 and is shown before the step";
    EXPECT_FALSE(t->timmerHasEnded);
    EXPECT_NEAR(t->defaultTimerValue, 0.35f, 1e-6f);
    // The value goes from 0.35 to 0.10 and then below zero, where it is set to exactly 0 and the
    // end flag is raised. The last text comes from the 0.10 shown before that step, which rounds
    // to 0.
    frames(2, 0.25);
    EXPECT_TRUE(t->timmerHasEnded);
    EXPECT_FLOAT_EQ(t->defaultTimerValue, 0.0f);
    EXPECT_EQ(label->text, "0");
}

TEST_F(TimersTest, TimmerScriptAtZeroOrBelowNeverCounts) {
    for (float start : {0.0f, -2.0f}) {
        engine::SceneObject* o = live("Timmer");
        o->addComponent<engine::Text>();
        auto* t = o->addComponent<TimmerScript>();
        t->defaultTimerValue = start;
        // Two seconds of frames must change nothing, so -2 also stays as it is and is not raised
        // to 0 until the step below is called.
        frames(8, 0.25);
        EXPECT_FLOAT_EQ(t->defaultTimerValue, start);
        EXPECT_FALSE(t->timmerHasEnded) << start;
        // The single step for a button or animation event does not check first.
        t->TimmerMacinces();
        EXPECT_TRUE(t->timmerHasEnded) << start;
        EXPECT_FLOAT_EQ(t->defaultTimerValue, 0.0f);
    }
}

class StartCountdownTest : public TimersTest {
protected:
    // The fields are filled in after the component is added to an active object. That works
    // because the countdown begins in the first frame and not on activation. enabled and object
    // are kept so that the tests can watch the next object appear and the countdown's own object
    // go.
    CountDownTimer* makeStartCountdown(int from) {
        enabled = live("Go", false);
        engine::SceneObject* o = live("StartCountdown");
        auto* label = o->addComponent<engine::Text>();
        label->text = "Ready";
        auto* c = o->addComponent<CountDownTimer>();
        c->time = from;
        c->countdownText = label;
        c->objectToEnable = enabled;
        object = o;
        return c;
    }
    // Runs quarter-second frames and notes at which frame each new label text appeared.
    std::vector<std::pair<int, std::string>> texts(CountDownTimer* c, int count) {
        std::vector<std::pair<int, std::string>> seen;
        engine::Text* label = c->countdownText.get();
        std::string last = label->text;
        // Ends early once the countdown has removed its object. The object is tested again after
        // the frame, because that frame may have destroyed it together with the label, which is
        // held here as a plain pointer.
        for (int f = 1; f <= count && object; ++f) {
            world.runFrame(0.25);
            if (object && label->text != last) seen.emplace_back(f, last = label->text);
            // Zero means not seen yet, so just the first frame with the object active is kept.
            // Frames are counted from 1, which keeps the two apart.
            if (enabled->activeSelf() && activatedAt == 0) activatedAt = f;
        }
        return seen;
    }
    engine::Ref<engine::SceneObject> enabled;
    engine::Ref<engine::SceneObject> object;
    int activatedAt = 0;
};

TEST_F(StartCountdownTest, NumbersHoldTwoSecondsTheLastOneSecondThenGo) {
    CountDownTimer* c = makeStartCountdown(3);
    auto seen = texts(c, 40);
    // Started in frame 1; quarter-second frames: 3 at 1 s, 2 at 3 s, 1 at 5 s, GO at 6 s.
    const std::vector<std::pair<int, std::string>> expected = {{5, "3"}, {13, "2"}, {21, "1"}, {25, "GO"}};
    EXPECT_EQ(seen, expected);
    // Frame n lies at (n - 1) / 4 seconds, so 29 is 7 s: GO stays for one second after frame 25
    // before the next object takes over.
    EXPECT_EQ(activatedAt, 29) << "the next object is activated at 7 s";
    EXPECT_FALSE(object) << "the countdown removes its own object";
}

TEST_F(StartCountdownTest, NothingToCountShowsGoAtOnce) {
    CountDownTimer* c = makeStartCountdown(0);
    auto seen = texts(c, 10);
    const std::vector<std::pair<int, std::string>> expected = {{1, "GO"}};
    EXPECT_EQ(seen, expected);
    // GO keeps its full second even with no numbers before it: shown in frame 1, followed by the
    // next object in frame 5.
    EXPECT_EQ(activatedAt, 5);
}

TEST_F(StartCountdownTest, PlayerIsTheBikeSavedUnderLowerCaseCar) {
    for (const char* name : {"Bike0", "Bike1", "Bike2"})
        gm->carSelection.push_back(live(name));
    prefs().setInt("car", 2);
    CountDownTimer* c = makeStartCountdown(3);
    // The player is looked up in the first frame, so the saved index and the list of bikes must be
    // in place before it.
    world.runFrame(0.25);
    EXPECT_EQ(c->player.get(), gm->carSelection[2].get());
    prefs().setInt("car", 7); // nothing writes it, but a stray value must not reach past the list
    CountDownTimer* d = makeStartCountdown(3);
    world.runFrame(0.25);
    // The list has three bikes, so an index of 7 falls back to the first one.
    EXPECT_EQ(d->player.get(), gm->carSelection[0].get());
}

TEST_F(TimersTest, CountDownShowsThreeAndCounterDownLogsItsStart) {
    engine::SceneObject* o = live("Three");
    auto* label = o->addComponent<engine::Text>();
    o->addComponent<CountDown>()->countDownText = label;
    live("Counter")->addComponent<CounterDown>();
    // Checked before any frame has run, so the line can only come from activation. The "3" on the
    // label is expected after the first frame instead.
    EXPECT_TRUE(engine::log::contains("Counter Start")) << "on activation";
    world.runFrame(0.25);
    EXPECT_EQ(label->text, "3");
}

TEST_F(NewBikeCountdownTest, PauseHoldsEveryTimer) {
    Timer* timer = makeTimer();
    TimManager* newBike = makeCountdown(5);
    engine::SceneObject* o = live("Timmer");
    o->addComponent<engine::Text>();
    auto* display = o->addComponent<TimmerScript>();
    display->defaultTimerValue = 0.4f;
    CountDownTimer* start = nullptr;
    {
        engine::SceneObject* s = live("StartCountdown");
        auto* label = s->addComponent<engine::Text>();
        start = s->addComponent<CountDownTimer>();
        start->time = 3;
        start->countdownText = label;
    }
    // One frame at normal speed gets all four timers going, so that the pause meets them in the
    // middle of a count and not before their start.
    world.runFrame(0.125);
    world.time().timeScale = 0;
    const float timerAt = timer->time, displayAt = display->defaultTimerValue;
    frames(40, 0.25); // ten seconds of real time
    EXPECT_FLOAT_EQ(timer->time, timerAt);
    EXPECT_FLOAT_EQ(display->defaultTimerValue, displayAt);
    // Still 5, because the 0.125 s before the pause is less than a one-second tick, and the forty
    // paused frames add nothing to it.
    EXPECT_FLOAT_EQ(newBike->RemainingTime, 5);
    EXPECT_EQ(start->time, 3);
    EXPECT_FALSE(gm->levelFailPanel->activeSelf());
    world.time().timeScale = 1;
    // One more second makes 1.125 s of game time in all. That is one tick for the new-bike
    // countdown, from 5 to 4, and more than the 0.375 s the level timer had left, so the level
    // fails now.
    frames(8, 0.125);
    EXPECT_FLOAT_EQ(newBike->RemainingTime, 4) << "the clock goes on where it stood";
    EXPECT_TRUE(gm->levelFailPanel->activeSelf());
}

} // namespace
