// The race manager: watches every racer go round the waypoint loop, turns that into one progress
// number each, sorts the field by it every frame and shows the places, the laps, the lap times,
// the minimap markers, the start countdown and the finish. It only watches: the racers drive
// themselves.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "game/race/race_records.h"
#include "game/race/scps_container.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace game {

class RaceRewards;
class RaceGhost;

/// "Lap time: 01:15:50" for 75.5 seconds (minutes, seconds, hundredths, each at least two digits).
std::string lapTimeText(float seconds);
/// The minutes, seconds and hundredths part alone: "01:15:50".
std::string lapClockText(float seconds);
/// English ordinal of a place: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 22nd, 23rd.
std::string ordinal(int place);
/// What the finish panel says for a place: "You finished 2nd!".
std::string finishedText(int place);

class SCPSManager : public engine::Component {
public:
    std::vector<Car> Cars;
    engine::Ref<SCPSContainer> _WaypointContainer;
    engine::Ref<engine::Text> PlayerPosition;
    engine::Ref<engine::Text> NumberOfPlayers;
    engine::Ref<engine::SceneObject> EnemyPositionText;
    engine::Ref<engine::Canvas> WorldCanvas;
    engine::Ref<engine::Text> PlayerPositionList;
    engine::Ref<engine::Text> CountDownText;
    bool CountDown = true;
    engine::Ref<engine::Text> DistanceText;
    engine::Ref<engine::Text> LastLapTime;
    engine::Ref<engine::Text> CurrentLapTime;
    int MaxLaps = 3;
    engine::Ref<engine::Text> LapTracker;
    FinishedPanel finishedPanel;
    MiniMap map;
    bool UsesFinishLapCollider = false;
    engine::Ref<engine::SceneObject> ArrowGb;
    engine::Vec3 ArrowCameraOffset{0, -0.6f, 2.5f};
    bool ShowNextCheckpoint = false;
    /// Paid and told at the finish and at every lap of the player; either may be absent.
    engine::Ref<RaceRewards> rewards;
    engine::Ref<RaceGhost> ghost;

    // ---- state (registered, so scenarios can read it) ----
    std::vector<float> A;
    /// Denotes `Cars` itself from set-up on: every step that reads it reads `Cars`.
    std::vector<Car>* SavedList = nullptr;
    int playerPlaceInArray = 0;
    float LapTime = 0;
    bool Finished = false;
    bool hasStarted = false;
    engine::Ref<engine::SceneObject> Arrow;

    /// Called by the lap line with the collider that entered it.
    void HittedFinishLine(engine::Collider& col);
    /// Reloads the race scene: every lap, time and place starts again from the authored data.
    void Restart();
    /// Leaves the race for the main menu (the finish panel's way out).
    void MainMenu();
    /// The player's place (1 first), 0 when no racer is the player.
    int GetPlayerPosition() const;
    /// Sorts `A` ascending and applies each exchange to `B` too; `car` gives the count. Equal keys
    /// keep the grid's order: the racer on the later slot sorts first, so it is placed behind.
    void SelectionSort(std::vector<Car>& car, std::vector<Car>& B);

    /// The player's record, null when the race has none.
    Car* player();

    // The frame's steps, in the order the frame runs them (public for tests and benches).
    void CalculateCheckpoints();
    void CalculatePositions();
    void UpdateUI();
    void CalculateTime();
    void ManageMiniMap();
    void PassedLapLine(Car& c);

    engine::Sequence StartCountDown();

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<SCPSManager>& t);

private:
    enum Fault : unsigned {
        kNoWaypoints = 1,
        kNoPlayer = 2,
        kLostRacer = 4,
        kOffRoute = 8,
        kLostWaypoint = 16,
        kShortKeys = 32,
        kNoCountDownText = 64,
    };

    void setUp();
    void FinishedRace();
    void aimArrow(const Car& c, engine::SceneObject& target);
    void showMarkers(const Car& c, int n, float radius);
    void holdRacers(bool held);
    void addMapMarkers();
    /// One error line per kind of authoring fault, however many frames meet it.
    void fault(unsigned kind, const std::string& line);

    unsigned m_faults = 0;
    std::string m_text; // reused every frame: labels and the standings list
};

} // namespace game
