// The ride as the zones, the timers, the rider's controls, the tutorial, the camera and the
// commercial break see it: the level's outcome, the failure note and the objective check, the mode
// zones' offer panel, and the few facts of the ride they read. Each call reaches the live ride controller;
// without one it does nothing (or answers empty), as a scene without a ride expects.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/value.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}
namespace kits::bike {
class BikeController;
}

namespace game {
class GameManger;
class LevelElements;

/// Why a level was lost; each has its own headline on the failed panel.
enum class FailureReason { Crashed, OffCourse, OutOfTime, TooSlow, RuleBroken };
} // namespace game

/// A scene names the ride controller by its object ("gameManager" of the commercial break), which
/// must carry one; the controller's type stays inside the ride, so these are defined with it.
template <>
struct engine::FieldTraits<engine::Ref<game::GameManger>> {
    static void read(engine::Ref<game::GameManger>& out, const engine::FieldSource& s);
    static void copy(const engine::Ref<game::GameManger>& from, engine::Ref<game::GameManger>& to,
                     const engine::RefRemap& remap);
    static std::optional<engine::Scalar> get(const engine::Ref<game::GameManger>& v);
};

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
/// The level clock ran out: the ride is over and the level lost, with `why` on the failed panel.
void timeRanOut(std::string why);
/// The riding-time countdown gave a bike away: the button that tells the rider.
void showUnlockBikeButton();
/// The bike rode into the zone of mode 3 or 4: its offer panel opens and drag holds the bike back.
void openModeOffer(int mode);
/// The bike rode out of a mode zone: the offer closes and the bike runs free.
void closeModeOffer();

/// The mode being ridden; none without a ride.
std::optional<int> currentMode();
/// The number of the level being ridden; none without a ride.
std::optional<int> currentLevel();
/// The level being ridden; null when there is none.
LevelElements* currentLevelElements();
/// Level `level` of mode `mode`; null without a ride or when it is not authored.
LevelElements* levelElements(int mode, int level);
/// The ride has started and is not over yet: what the level clock counts.
bool rideUnderWay();
/// The bike being ridden; null without a ride.
engine::SceneObject* riddenBike();
/// The bikes of the ride's line-up, in order; empty without a ride.
std::vector<engine::SceneObject*> bikeLineUp();
/// The saved bike of the ride's line-up; null without a ride or a bike.
engine::SceneObject* selectedBike();
kits::bike::BikeController* selectedBikeController();

} // namespace game::ride
