// The timer family. Every clock here is game time (frame delta or waits in game seconds), which
// is what lets the pause button freeze them all without any of them knowing about it.
#include "game/ride/timers.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/saved_state.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_outcome.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {
// unlockNextBike walks the indices 0 to 14.
constexpr int kBikeCount = 15;
}

// ---- Timer ----

void Timer::loadTime() {
    // When no such level is found, time keeps the value it had.
    if (const LevelElements* level = ride::levelElements(currentMode, currentLevel)) time = level->timer;
}

void Timer::onEnable() {
    engine::log::info("Timer");
    // Mode and level must be read before loadTime, which looks the level up by them. With no
    // current level, the previous number stays.
    currentMode = GameConstants::currentSelectedMode;
    if (std::optional<int> level = ride::currentLevel()) currentLevel = *level;
    loadTime();
}

void Timer::update() {
    // Compares first, so setActive is called only when the panel has to change.
    if (panel && panel->activeSelf() != (currentMode == Mode::CheckPoint))
        panel->setActive(currentMode == Mode::CheckPoint);
    if (currentMode == Mode::CheckPoint && ride::rideUnderWay()) countingStep();
}

namespace {

struct CheckpointProgress {
    int passed = 0;
    int total = 0; ///< 0: no level or no rider to count for
};

CheckpointProgress checkpointProgress() {
    const LevelElements* level = ride::currentLevelElements();
    const engine::SceneObject* bike = ride::riddenBike();
    const auto* player = bike ? bike->getComponent<PlayerController>() : nullptr;
    if (!level || !player) return {};
    const int total = static_cast<int>(level->checkPoints.size());
    // The count is capped at the number of checkpoints, so the display cannot read 5 of 4.
    return {std::min(player->count, total), total};
}

// "Time out: 2 of 4 checkpoints": how far the clock let the rider get.
std::string timeOutReason() {
    const CheckpointProgress p = checkpointProgress();
    // A level with an empty checkpoint list also gives 0 here, so "0 of 0" is never written as a
    // reason.
    if (p.total == 0) return "Time out";
    return "Time out: " + std::to_string(p.passed) + " of " + std::to_string(p.total) + " checkpoints";
}

// "2/5" beside the clock.
std::string checkpointsPassed() {
    const CheckpointProgress p = checkpointProgress();
    return std::to_string(p.passed) + "/" + std::to_string(p.total);
}

} // namespace

void Timer::countingStep() {
    time -= engine::time().deltaTime;
    // Tested after the subtraction. A clock held at 0 drops below it again on the next frame, so
    // timeRanOut is called again for as long as rideUnderWay() holds.
    if (time <= 0) {
        ride::timeRanOut(timeOutReason());
        // Set before the text is written, so the clock ends on zero and not on a negative
        // remainder.
        time = 0;
    }
    if (timerText) {
        timerText->text = engine::format::number(time, "F2");
        timerText->color = time <= warningSeconds ? warningColor : normalColor;
    }
    if (checkpointsText) checkpointsText->text = checkpointsPassed();
}

// Puts the full time back for the level read at the last onEnable, so the spent clock is not left
// behind.
void Timer::onDisable() {
    loadTime();
}

void Timer::describe(engine::TypeBuilder<Timer>& t) {
    t.field("time", &Timer::time)
        .field("timerText", &Timer::timerText)
        .field("checkpointsText", &Timer::checkpointsText)
        .field("panel", &Timer::panel)
        .field("normalColor", &Timer::normalColor)
        .field("warningColor", &Timer::warningColor)
        .field("warningSeconds", &Timer::warningSeconds);
}

// ---- TimManager ----

void TimManager::onCreate() {
    // The latest countdown wins; the earlier one loses only its component, not its object.
    if (TimManager* earlier = instance.get(); earlier && earlier != this) world().destroy(earlier);
    instance = this;
}

void TimManager::onEnable() {
    // Inside this class CountDown is the member sequence, not the component of that name.
    // RemainingTime is not reloaded, so enabling again goes on from its present value.
    startSequence(CountDown());
}

// Minutes are not carried into hours: 125 shows as 02:05 and 3725 as 62:05.
void TimManager::showRemaining() {
    if (!text) return;
    const double minutes = std::floor(RemainingTime / 60.0f);
    const double seconds = std::floor(std::fmod(RemainingTime, 60.0f));
    text->text = engine::format::composite("{0:00}:{1:00}", {minutes, seconds});
}

engine::Sequence TimManager::CountDown() {
    // The body runs before the test, so even a start at 0 waits one second and then unlocks. From
    // 2 it shows 00:01, then 00:00, and unlocks after two seconds.
    do {
        co_await engine::WaitSeconds{1};
        RemainingTime -= 1;
        showRemaining();
    } while (RemainingTime > 0);
    engine::log::info("New Bike Unlocked");
    ride::showUnlockBikeButton();
    unlockNextBike();
}

// Unlocks one bike per call, the lowest index whose saved value is 0: with 0 and 1 unlocked, index
// 2 is next. When all are unlocked, nothing is written.
void TimManager::unlockNextBike() {
    for (int i = 0; i < kBikeCount; ++i) {
        const std::string car = key("Car", i);
        if (prefs().getInt(car) != 0) continue;
        prefs().setInt(car, 1);
        engine::log::info(car + "Unlocked");
        return;
    }
}

void TimManager::describe(engine::TypeBuilder<TimManager>& t) {
    t.field("text", &TimManager::text).field("RemainingTime", &TimManager::RemainingTime);
    t.op("CountDown", &TimManager::CountDown);
}

// ---- TimmerScript ----

void TimmerScript::TimmerMacinces() {
    defaultTimerValue -= engine::time().deltaTime;
    // A step from 0.01 by 0.02 gives -0.01: the flag is set and the value returns to 0. That stops
    // further calls from update, which needs a value above 0.
    if (defaultTimerValue < 0) {
        timmerHasEnded = true;
        defaultTimerValue = 0;
    }
}

void TimmerScript::onStart() {
    timmerHasEnded = false;
    // Replaces whatever the timerText field held with the Text on this object.
    timerText = getComponent<engine::Text>();
}

void TimmerScript::update() {
    // Written before the step, so the text shows the value left by the previous frame and the
    // final 0 appears one frame after the end.
    if (timerText) timerText->text = engine::format::number(defaultTimerValue, "0");
    if (defaultTimerValue > 0) TimmerMacinces();
}

void TimmerScript::describe(engine::TypeBuilder<TimmerScript>& t) {
    t.field("defaultTimerValue", &TimmerScript::defaultTimerValue)
        .field("timmerHasEnded", &TimmerScript::timmerHasEnded)
        .field("timerText", &TimmerScript::timerText);
    t.op("TimmerMacinces", &TimmerScript::TimmerMacinces);
}

// ---- CountDownTimer ----

void CountDownTimer::onStart() {
    // With an empty line-up, player keeps the value it had.
    if (const std::vector<engine::SceneObject*> bikes = ride::bikeLineUp(); !bikes.empty()) {
        // Nothing writes "car"; a stray value must still not reach past the bike list.
        const int index = savedIndex("car", static_cast<int>(bikes.size()));
        player = bikes[static_cast<std::size_t>(index)];
    }
    startSequence("StartCountDown");
}

// Each number takes two seconds, one before it shows and one after. From 3, the text reads 3 at 1
// s, 2 at 3 s, 1 at 5 s and GO at 6 s; the object is enabled at 7 s. A start at 0 or below goes
// straight to GO.
engine::Sequence CountDownTimer::StartCountDown() {
    while (time > 0) {
        co_await engine::WaitSeconds{1};
        if (countdownText) countdownText->text = engine::format::integer(time);
        time -= 1;
        co_await engine::WaitSeconds{1};
    }
    if (countdownText) countdownText->text = "GO";
    co_await engine::WaitSeconds{1};
    if (objectToEnable) objectToEnable->setActive(true);
    // Comes last because this object carries the running sequence.
    world().destroy(&object());
}

void CountDownTimer::describe(engine::TypeBuilder<CountDownTimer>& t) {
    t.field("time", &CountDownTimer::time)
        .field("countdownText", &CountDownTimer::countdownText)
        .field("objectToEnable", &CountDownTimer::objectToEnable)
        .field("player", &CountDownTimer::player);
    t.op("StartCountDown", &CountDownTimer::StartCountDown);
}

// ---- CountDown ----

void CountDown::onStart() {
    // Must match the op in describe, with a small d in "down"; CountDownTimer's op is spelled with
    // a capital.
    startSequence("StartCountdown");
}

engine::Sequence CountDown::StartCountdown() {
    if (countDownText) countDownText->text = "3";
    co_await engine::WaitSeconds{1};
}

void CountDown::describe(engine::TypeBuilder<CountDown>& t) {
    t.field("countDownText", &CountDown::countDownText);
    t.op("StartCountdown", &CountDown::StartCountdown);
}

// ---- CounterDown ----

void CounterDown::onEnable() {
    // Started from the sequence itself and not by name, so describe needs no op for it. It runs on
    // each enabling, not just at the start.
    startSequence(counterStart());
}

engine::Sequence CounterDown::counterStart() {
    engine::log::info("Counter Start");
    co_await engine::WaitSeconds{0.5f};
}

void CounterDown::describe(engine::TypeBuilder<CounterDown>&) {}

// ----

void registerTimerTypes() {
    engine::registerComponent<Timer>("Timer");
    engine::registerComponent<TimManager>("TimManager");
    engine::registerComponent<TimmerScript>("TimmerScript");
    engine::registerComponent<CountDownTimer>("CountDownTimer");
    engine::registerComponent<CountDown>("CountDown");
    engine::registerComponent<CounterDown>("CounterDown");
}

} // namespace game
