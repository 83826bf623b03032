// The race manager's laps and clock: the real-time start countdown that holds the field, the
// moment a lap counts (last waypoint or lap line), the player's lap times, the lap counter and
// standings list, the minimap markers, the finish and the restart.
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"
#include "engine/store/preference_store.h"
#include "game/core/saved_state.h"
#include "game/race/race_ghost.h"
#include "game/race/race_rewards.h"
#include "game/race/scps_manager.h"

#include <cstdlib>
#include <optional>

namespace game {

// ---- texts -----------------------------------------------------------------------------------

std::string lapClockText(float t) {
    // The cast drops the fraction, and whole minutes are then taken out of the whole seconds. For
    // t = 75.5, s is 75, minutes 1, seconds 15 and hundredths 50, which reads "01:15:50". There is
    // no hours field, so an hour shows as 60 minutes.
    const int s = static_cast<int>(t);
    const int minutes = s / 60;
    const int seconds = s - minutes * 60;
    // Truncated rather than rounded: rounding 0.999 up would give 100 hundredths and need a carry
    // into the seconds.
    const int hundredths =
        static_cast<int>((t - static_cast<float>(minutes * 60) - static_cast<float>(seconds)) * 100.0f);
    return engine::format::number(minutes, "00") + ":" + engine::format::number(seconds, "00") + ":" +
           engine::format::number(hundredths, "00");
}

std::string lapTimeText(float t) {
    return "Lap time: " + lapClockText(t);
}

std::string ordinal(int place) {
    // The last two digits are kept because 11, 12 and 13 take "th" although they end in 1, 2 and
    // 3. So 112 gives 12 and "112th", while 122 gives 22, last digit 2, and "122nd".
    const int last2 = std::abs(place) % 100;
    const int last = last2 % 10;
    const char* suffix = "th";
    if (last2 < 11 || last2 > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return engine::format::integer(place) + suffix;
}

std::string finishedText(int place) {
    // The podium gets its exclamation mark; the rest of the field is told plainly.
    const bool podium = place >= 1 && place <= 3;
    return "You finished " + ordinal(place) + (podium ? "!" : "");
}

// ---- countdown -------------------------------------------------------------------------------

void SCPSManager::holdRacers(bool held) {
    // A kinematic body ignores forces, so engines and gravity can't move the field while it is
    // held. Racers without a vehicle or rigid body are passed over.
    for (Car& c : Cars)
        if (engine::SceneObject* vehicle = c.CarTransform.get())
            if (auto* body = vehicle->getComponent<engine::Rigidbody>()) body->isKinematic = held;
}

// A sequence that setUp starts when CountDown is on and there is a text to show it. The racers are
// held for the three counts and released at "GO!"; update leaves the standings and the lap clock
// alone until hasStarted is set here.
engine::Sequence SCPSManager::StartCountDown() {
    // The label is tested again at every call because the sequence sleeps between them.
    auto show = [this](const char* text) {
        if (CountDownText) CountDownText->text = text;
    };
    if (CountDownText) CountDownText->object().setActive(true);
    holdRacers(true);
    show("3");
    co_await engine::WaitRealSeconds{1};
    show("2");
    co_await engine::WaitRealSeconds{1};
    show("1");
    co_await engine::WaitRealSeconds{1};
    // Set in the same step as the release below, with no wait between them, so the clock and the
    // field start together.
    hasStarted = true;
    show("GO!");
    holdRacers(false);
    // Only the label waits this last second; the racers are already riding.
    co_await engine::WaitRealSeconds{1};
    if (CountDownText) CountDownText->object().setActive(false);
}

// ---- laps ------------------------------------------------------------------------------------

void SCPSManager::HittedFinishLine(engine::Collider& col) {
    SCPSContainer* route = _WaypointContainer.get();
    // Reports under the same fault bit as CalculateCheckpoints, so whichever meets the empty route
    // first logs it and the other stays silent.
    if (!route || route->wp.empty()) {
        fault(kNoWaypoints, "SCPSManager: the race has no waypoints; standings stand still");
        return;
    }
    const int n = route->count();
    const engine::SceneObject& hit = col.object();
    for (Car& c : Cars) {
        const engine::SceneObject* vehicle = c.CarTransform.get();
        // A racer owns the collider if it sits on the vehicle itself or on any object below it, so
        // a child part touching the line counts too.
        if (!vehicle || (&hit != vehicle && !hit.isDescendantOf(vehicle))) continue;
        // A lap needs the racer to be heading for the last waypoint: with 8 waypoints, index 7
        // passes and index 5 doesn't, so cutting the course earns nothing. Where there are several
        // waypoints, the reset to 0 in PassedLapLine also stops a second collider of the same
        // vehicle from counting the lap twice.
        if (c.CurrentPosition + 1 >= n) PassedLapLine(c);
    }
}

// Reached from CalculateCheckpoints when a racer comes within the last waypoint's radius, or from
// HittedFinishLine when the lap line has its own collider.
void SCPSManager::PassedLapLine(Car& c) {
    // Once the player has finished, further colliders of its bike on the line count nothing:
    // neither a second finish nor a last lap of 00:00:00 from the stopped clock.
    if (c.Player && Finished) return;
    // The finishing place's coins and a new best lap are saved together or not at all.
    std::optional<engine::PreferenceStore::Group> saving;
    // Opened before FinishedRace can credit the coins, so that the credit and the best lap below
    // fall into one group. Rivals save nothing and open none.
    if (c.Player) saving.emplace(prefs());
    // With MaxLaps 3, the player's first two crossings raise the lap to 2 and 3, and the third
    // finishes the race with the counter still at 3. Rivals have no finish of their own: their
    // laps go on counting, which keeps their progress keys growing.
    if (!c.Player || c.CurrentLap < MaxLaps) {
        ++c.CurrentLap;
        c.CurrentPosition = 0;
    } else {
        FinishedRace();
    }
    if (!c.Player) return;
    // With the lap line's collider in use, showMarkers returns early while the player heads for
    // the last waypoint, so the marker before it is switched off here. The size check keeps size -
    // 2 from wrapping below zero.
    if (ShowNextCheckpoint && _WaypointContainer && _WaypointContainer->count() >= 2) {
        const auto& wp = _WaypointContainer->wp;
        if (engine::SceneObject* last = wp[wp.size() - 2].get())
            if (auto* r = last->getComponent<engine::MeshRenderer>()) r->setEnabled(false);
    }
    if (LastLapTime) {
        LastLapTime->text = lapTimeText(LapTime);
        // Only a lap the clock really timed can be a best lap.
        const bool timed = CurrentLapTime != nullptr && LapTime > 0;
        // On the last lap FinishedRace has already credited the coins, so the commit below writes
        // both. A missing rewards component just means no best lap.
        const bool best = timed && rewards && rewards->LapCompleted(LapTime);
        // The best lap is saved before its ghost file goes in: a crash between them leaves an older
        // ghost, which the next race sees does not match, never a ghost better than the saved lap.
        const bool saved = saving->commit();
        // The ghost hears of each lap, best or not, and before the clock is cleared, as it needs
        // the time.
        if (ghost) ghost->LapCompleted(best && saved, LapTime);
        LapTime = 0;
    }
}

void SCPSManager::CalculateTime() {
    // Without this label the clock doesn't advance, which is why PassedLapLine checks for it
    // before treating a lap as timed.
    if (!CurrentLapTime) return;
    // Scaled game time, so a time scale of 0 stops the lap clock. update calls this after
    // CalculateCheckpoints, so when a lap ends there, that frame's time goes to the new lap.
    LapTime += engine::time().deltaTime;
    CurrentLapTime->text = lapTimeText(LapTime);
}

void SCPSManager::UpdateUI() {
    // m_text is a buffer shared with the floating labels in CalculatePositions, so it must be
    // cleared before use and read before the other method runs.
    m_text.clear();
    int place = 1;
    // SelectionSort leaves the leader at the back of Cars, so the walk runs from the end: of four
    // racers, index 3 is place 1.
    for (int i = static_cast<int>(Cars.size()) - 1; i >= 0; --i, ++place) {
        const Car& c = Cars[static_cast<std::size_t>(i)];
        m_text += engine::format::integer(place);
        m_text += ". ";
        m_text += c.Name;
        m_text += '\n';
        if (c.Player && LapTracker) {
            std::string lap =
                "Lap: " + engine::format::integer(c.CurrentLap) + "/" + engine::format::integer(MaxLaps);
            if (LapTracker->text != lap) LapTracker->text = std::move(lap);
        }
    }
    if (PlayerPositionList && PlayerPositionList->text != m_text) PlayerPositionList->text = m_text;
}

void SCPSManager::ManageMiniMap() {
    // update calls this in every frame, including the countdown and the time after the finish, so
    // the markers keep following their vehicles.
    for (Car& c : Cars) {
        engine::SceneObject* marker = c.carArrow.get();
        engine::SceneObject* vehicle = c.CarTransform.get();
        if (!marker || !vehicle) continue;
        marker->setPosition(vehicle->position() + engine::Vec3::up() * 20.0f);
        // The 90 degree pitch lays the marker flat for a view from above. Its heading then turns
        // about its own z axis, with the sign reversed: a vehicle at 30 degrees gives -30.
        marker->setEulerAngles({90, 0, -vehicle->eulerAngles().y});
    }
}

// ---- the finish ------------------------------------------------------------------------------

void SCPSManager::FinishedRace() {
    // From the next frame update skips standings and clock, and PassedLapLine ignores further
    // crossings by the player. RacePause reads this flag too, to leave a finished race unpaused.
    Finished = true;
    if (finishedPanel.Finished_Panel) finishedPanel.Finished_Panel->setActive(true);
    // Taken from Cars as last sorted. Called from within the CalculateCheckpoints loop, this is
    // the order of the previous sort; the standings below read the same order, so place and list
    // agree.
    const int place = GetPlayerPosition();
    if (finishedPanel.FinishedText) finishedPanel.FinishedText->text = finishedText(place);
    if (finishedPanel.Standings) {
        // Rebuilds m_text as the standings, since the buffer may hold a floating label's text.
        UpdateUI();
        finishedPanel.Standings->text = m_text;
    }
    // The bike isn't stopped dead; the drag bleeds off its speed.
    if (Car* p = player(); p && p->CarTransform)
        if (auto* body = p->CarTransform->getComponent<engine::Rigidbody>()) body->drag = 1;
    // Runs while the save group of PassedLapLine is open, so the coins aren't saved ahead of the
    // rest of the finish.
    if (rewards) rewards->RaceFinished(place);
}

void SCPSManager::Restart() {
    // Loading the current scene again by its own name rebuilds the race, so no counters are reset
    // by hand.
    world().loadScene(world().sceneName());
}

void SCPSManager::MainMenu() {
    world().loadScene("MainMenu");
}

// ---- registration ----------------------------------------------------------------------------

void SCPSManager::describe(engine::TypeBuilder<SCPSManager>& t) {
    // The quoted names are what scenes refer to, so renaming a member must leave its string alone.
    // Running state such as LapTime and hasStarted is registered beside the authored settings.
    t.field("Cars", &SCPSManager::Cars)
        .field("_WaypointContainer", &SCPSManager::_WaypointContainer)
        .field("A", &SCPSManager::A)
        .field("PlayerPosition", &SCPSManager::PlayerPosition)
        .field("NumberOfPlayers", &SCPSManager::NumberOfPlayers)
        .field("EnemyPositionText", &SCPSManager::EnemyPositionText)
        .field("WorldCanvas", &SCPSManager::WorldCanvas)
        .field("playerPlaceInArray", &SCPSManager::playerPlaceInArray)
        .field("PlayerPositionList", &SCPSManager::PlayerPositionList)
        .field("CountDownText", &SCPSManager::CountDownText)
        .field("CountDown", &SCPSManager::CountDown)
        .field("LapTime", &SCPSManager::LapTime)
        .field("DistanceText", &SCPSManager::DistanceText)
        .field("LastLapTime", &SCPSManager::LastLapTime)
        .field("CurrentLapTime", &SCPSManager::CurrentLapTime)
        .field("MaxLaps", &SCPSManager::MaxLaps)
        .field("LapTracker", &SCPSManager::LapTracker)
        .field("Finished", &SCPSManager::Finished)
        .field("hasStarted", &SCPSManager::hasStarted)
        .field("finishedPanel", &SCPSManager::finishedPanel)
        .field("map", &SCPSManager::map)
        .field("UsesFinishLapCollider", &SCPSManager::UsesFinishLapCollider)
        .field("ArrowGb", &SCPSManager::ArrowGb)
        .field("Arrow", &SCPSManager::Arrow)
        .field("ArrowCameraOffset", &SCPSManager::ArrowCameraOffset)
        .field("ShowNextCheckpoint", &SCPSManager::ShowNextCheckpoint)
        .field("rewards", &SCPSManager::rewards)
        .field("ghost", &SCPSManager::ghost);
    // Operations that can be invoked by name, for instance from a button.
    t.op("Restart", &SCPSManager::Restart)
        .op("MainMenu", &SCPSManager::MainMenu)
        .op("StartCountDown", &SCPSManager::StartCountDown);
}

} // namespace game
