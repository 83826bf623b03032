// The ride as the zones, the rider's controls, the tutorial, the camera and the commercial break
// see it: the level's outcome, the failure note and the objective check, and the few facts of
// the ride they read. Each call reaches the live ride controller; without one it does nothing
// (or answers empty), as a scene without a ride expects.
#pragma once

#include <optional>
#include <string>

namespace engine {
class SceneObject;
}
namespace kits::bike {
class BikeController;
}

namespace game {
class LevelElements;

/// Why a level was lost; each has its own headline on the failed panel.
enum class FailureReason { Crashed, OffCourse, OutOfTime, TooSlow, RuleBroken };
} // namespace game

namespace game::ride {

/// The level is won: its reward, progress and panel.
void levelCompleted();
/// The level is lost, for the reason noted last.
void levelFailed();
/// Says how the next levelFailed came about: the headline its reason gives and the failed
/// panel's second line.
void noteFailure(FailureReason reason, std::string why);
/// The objective check of a judged level: the rules and the speed checks of the ride so far.
void checkObjective();
/// A traffic rule was broken: the rules-not-followed panel with `why` on its second line.
void showBrokenRule(const std::string& why);
/// A light was run: the ride goes on, the level's top stars are gone.
void noteRedLight(const std::string& why);
/// A fall off the course, counted against the stars; the next levelFailed says `why`.
void noteCrash(std::string why);
/// The bike crossed the finish line: the time the stars judge.
void noteFinishLine();
/// Every riding control back on the screen: the tutorial is over.
void showRidingControls();

/// The mode being ridden; none without a ride.
std::optional<int> currentMode();
/// The level being ridden; null when there is none.
LevelElements* currentLevelElements();
/// The saved bike of the ride's line-up; null without a ride or a bike.
engine::SceneObject* selectedBike();
kits::bike::BikeController* selectedBikeController();

} // namespace game::ride
