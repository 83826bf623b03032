// The riding interface's timers: the checkpoint level's time limit, the riding-time countdown that
// gives away a locked bike, a general count-down display, and the small start countdowns. All of
// them run on game time, so the pause (time scale 0) holds every one of them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/graphics.h"

namespace game {

/// A checkpoint level's time limit: counts down while the level is ridden in mode 3 and fails
/// the level through the ride controller when it runs out.
class Timer : public engine::Component {
public:
    float time = 0;
    engine::Ref<engine::Text> timerText;
    /// "2/5": the checkpoints passed of the level's, beside the clock.
    engine::Ref<engine::Text> checkpointsText;
    /// The clock's panel (captions, checkpoints), shown in checkpoint levels only.
    engine::Ref<engine::SceneObject> panel;
    /// The clock's colour, and its colour in the last `warningSeconds`.
    engine::Color normalColor = engine::Color::white();
    engine::Color warningColor{0.94f, 0.27f, 0.27f, 1};
    float warningSeconds = 10;
    // Copied at activation; not authored.
    int currentMode = 0;
    int currentLevel = 0;

    void onEnable() override;
    void update() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<Timer>& t);

private:
    void loadTime();
    void countingStep();
};

/// The new-bike countdown: one-second ticks of riding time, then the lowest locked bike is
/// unlocked. The latest one created is the registered one.
class TimManager : public engine::Component {
public:
    static inline engine::Ref<TimManager> instance;

    engine::Ref<engine::Text> text;
    /// Seconds still to ride; kept between activations, so the countdown resumes where it stopped.
    float RemainingTime = 0;

    /// The countdown sequence, started by the component itself on activation.
    engine::Sequence CountDown();

    void onCreate() override;
    void onEnable() override;

    static void describe(engine::TypeBuilder<TimManager>& t);

private:
    void showRemaining();
    void unlockNextBike();
};

/// A count-down display with an end flag.
class TimmerScript : public engine::Component {
public:
    float defaultTimerValue = 0;
    bool timmerHasEnded = false;
    engine::Ref<engine::Text> timerText;

    /// One counting step without display and without first checking the value is above 0.
    void TimmerMacinces();

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<TimmerScript>& t);
};

/// The numeric start countdown ending in "GO"; then it activates `objectToEnable` and removes
/// its own object.
class CountDownTimer : public engine::Component {
public:
    int time = 0;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::SceneObject> objectToEnable;
    engine::Ref<engine::SceneObject> player;

    engine::Sequence StartCountDown();

    void onStart() override;

    static void describe(engine::TypeBuilder<CountDownTimer>& t);
};

/// Shows "3" once.
class CountDown : public engine::Component {
public:
    engine::Ref<engine::Text> countDownText;

    engine::Sequence StartCountdown();

    void onStart() override;

    static void describe(engine::TypeBuilder<CountDown>& t);
};

/// Logs its start.
class CounterDown : public engine::Component {
public:
    void onEnable() override;

    static void describe(engine::TypeBuilder<CounterDown>& t);

private:
    engine::Sequence counterStart();
};

/// Registers the timer family.
void registerTimerTypes();

} // namespace game
