// The race manager's set-up and its standings: waypoint progress, the progress keys, the sort and
// the places shown over the racers. Authoring faults (no route, no player, a racer's vehicle gone,
// a waypoint index off the route) cost one error line and the step they spoil, never a crash.
#include "game/race/scps_manager.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "game/race/race_ghost.h"
#include "game/race/race_rewards.h"
#include "kits/minimap/minimap.h"

#include <utility>

namespace game {

namespace {

// Labels further from the camera than these show the place alone, then nothing.
constexpr float kNameDistance = 50;
// With these two limits a rival in place 3 reads "3 : Name" at 40 units, "3" at 80 and nothing at
// 130.
constexpr float kPlaceDistance = 120;
// A label nearer the camera than this (a rival alongside the player) would fill much of the view.
constexpr float kNearestLabel = 12.0f;

void setText(engine::Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

// A null waypoint is accepted because an entry of the route may have lost its object.
void showRenderer(engine::SceneObject* waypoint, bool on) {
    if (!waypoint) return;
    if (auto* r = waypoint->getComponent<engine::MeshRenderer>(); r && r->enabled() != on) r->setEnabled(on);
}

} // namespace

// Each kind is one bit in m_faults, so it is logged once per manager, even if a second racer has
// the same trouble. The checks run every frame and would otherwise flood the log. A missing
// countdown label is only a warning, as the race still runs.
void SCPSManager::fault(unsigned kind, const std::string& line) {
    if (m_faults & kind) return;
    m_faults |= kind;
    if (kind == kNoCountDownText)
        engine::log::warning(line);
    else
        engine::log::error(line);
}

// The pointer names a slot in Cars, not a racer for good: SelectionSort swaps whole records, so
// don't hold it across a sort.
Car* SCPSManager::player() {
    for (Car& c : Cars)
        if (c.Player) return &c;
    return nullptr;
}

// ---- set-up ----------------------------------------------------------------------------------

void SCPSManager::onStart() {
    setUp();
}

void SCPSManager::setUp() {
    if (CurrentLapTime) CurrentLapTime->text = "Lap Time: --:--:--";
    A.assign(Cars.size(), 0.0f);
    // SavedList is the same vector as Cars, so the sort reorders the racers themselves and not a
    // copy.
    SavedList = &Cars;
    // Must run before CalculateCheckpoints below, whose sort shuffles Cars and uses GridSlot to
    // break ties.
    for (std::size_t i = 0; i < Cars.size(); ++i)
        Cars[i].GridSlot = static_cast<int>(i);
    // Markers, place labels, the field size and the arrow are made together or not at all: one
    // missing reference skips the whole block.
    if (EnemyPositionText && map.CarArrow && NumberOfPlayers && finishedPanel.Finished_Panel) {
        engine::SceneObject* canvas = WorldCanvas ? &WorldCanvas->object() : nullptr;
        for (Car& c : Cars) {
            engine::SceneObject* marker = world().instantiate(*map.CarArrow);
            marker->name = "Marker " + c.Name;
            c.carArrow = marker;
            auto* sprite = marker->getComponentInChildren<engine::Image>(true);
            if (c.Player) {
                if (sprite) sprite->color = map.PlayerArrowColor;
            } else {
                // Only rivals get a floating label; the player's place is written to
                // PlayerPosition instead.
                c.PositionText = world().instantiate(*EnemyPositionText, canvas);
                c.PositionText->name = "Place " + c.Name;
                if (sprite) sprite->color = map.EnemyArrowColor;
            }
        }
        NumberOfPlayers->text = "/" + engine::format::integer(static_cast<long long>(Cars.size()));
        finishedPanel.Finished_Panel->setActive(false);
        // Without a main camera the arrow starts with no parent, and aimArrow attaches it once a
        // camera exists.
        if (ArrowGb) {
            engine::Camera* camera = engine::Camera::main();
            engine::SceneObject* arrow = world().instantiate(*ArrowGb, camera ? &camera->object() : nullptr);
            arrow->setLocalPosition(ArrowCameraOffset);
            Arrow = arrow;
        }
        // Comes after the loop because it reads each racer's carArrow, which is set there.
        addMapMarkers();
    }
    if (!player()) fault(kNoPlayer, "SCPSManager: no racer is the player; the race runs without one");
    // Until the start the standings are the grid, nearest the first checkpoint first, and the
    // place the player's slot on it.
    CalculateCheckpoints();
    UpdateUI();
    // The distance to the next checkpoint reads once the race is under way: the circuit's title
    // stands there during the countdown.
    if (DistanceText && Arrow) DistanceText->text.clear();
    if (PlayerPosition && player())
        setText(PlayerPosition.get(), engine::format::integer(GetPlayerPosition()));
    // Either way hasStarted ends up true: at once here, at "GO!" inside the sequence, or at once
    // with a warning when there is no label to count on. Without it update would never run the
    // standings.
    if (!CountDown) {
        hasStarted = true;
    } else if (CountDownText) {
        startSequence(StartCountDown());
    } else {
        fault(kNoCountDownText,
              "SCPSManager: CountDown is on but there is no CountDownText; the race starts at once");
        hasStarted = true;
    }
}

// The racers' markers go on the minimap of the scene, if it has one; the player's is made last so
// it is drawn over the rest.
void SCPSManager::addMapMarkers() {
    // Does nothing in a scene without a minimap.
    auto* minimap = world().findObjectOfType<kits::Minimap>();
    if (!minimap) return;
    auto add = [&](const Car& c, engine::Color color) {
        if (!c.carArrow) return;
        kits::MarkerStyle style;
        style.shape = kits::MarkerShape::Arrow;
        style.color = color;
        style.size = 18;
        style.turnsWithObject = true;
        minimap->addMarker(*c.carArrow, style);
    };
    for (const Car& c : Cars)
        if (!c.Player) add(c, map.EnemyArrowColor);
    for (const Car& c : Cars)
        if (c.Player) add(c, map.PlayerArrowColor);
}

// ---- the frame -------------------------------------------------------------------------------

void SCPSManager::update() {
    // The order matters: CalculateCheckpoints sorts Cars, and the two calls after it read places
    // from that order. If the player finishes inside the first call, the rest of this frame still
    // runs.
    if (!Finished && hasStarted) {
        CalculateCheckpoints();
        CalculatePositions();
        UpdateUI();
        CalculateTime();
    }
    ManageMiniMap();
}

void SCPSManager::showMarkers(const Car& c, int n, float radius) {
    const int current = c.CurrentPosition;
    // When a collider ends the lap, the last waypoint gets no marker.
    if (current + 1 == n && UsesFinishLapCollider) return;
    // The route is a loop, so the waypoint before index 0 is the last one: n - 1, or 7 of 8.
    const int passed = current == 0 ? n - 1 : current - 1;
    engine::SceneObject* last = _WaypointContainer->wp[static_cast<std::size_t>(passed)].get();
    // The passed marker stays until the player is well clear of it: with a radius of 15, beyond
    // 37.5.
    if (last && engine::distance(c.CarTransform->position(), last->position()) > 2.5f * radius)
        showRenderer(last, false);
    showRenderer(_WaypointContainer->wp[static_cast<std::size_t>(current)].get(), true);
}

void SCPSManager::aimArrow(const Car& c, engine::SceneObject& target) {
    engine::SceneObject& arrow = *Arrow;
    const engine::Vec3 to = target.position() - arrow.position();
    // A direction of almost no length gives no usable rotation, so the arrow keeps the one it has.
    const engine::Quat aim = engine::length(to) > 1e-6f ? engine::Quat::lookRotation(to) : arrow.rotation();
    // Follows a change of main camera: the arrow moves under the new one and takes its offset
    // there again.
    if (engine::Camera* camera = engine::Camera::main(); camera && arrow.parent() != &camera->object()) {
        arrow.setParent(&camera->object(), false);
        arrow.setLocalPosition(ArrowCameraOffset);
    }
    // Turns a share of the way each frame instead of snapping: at 0.02 seconds a frame, a tenth of
    // the remaining angle.
    arrow.setRotation(engine::slerp(arrow.rotation(), aim, 5 * engine::time().deltaTime));
    if (DistanceText) {
        // Counts down to the edge of the radius, where the waypoint is reached, not to its centre:
        // distance 40 with radius 15 shows 25.
        const float radius = _WaypointContainer->WaypointRadius;
        // "0", not "###": at the radius's edge "###" left the HUD reading "Distance: yds".
        setText(DistanceText.get(), "Distance: " + engine::format::number(c.distance - radius, "0") + "yds");
    }
}

void SCPSManager::CalculateCheckpoints() {
    SCPSContainer* route = _WaypointContainer.get();
    if (!route || route->wp.empty()) {
        fault(kNoWaypoints, "SCPSManager: the race has no waypoints; standings stand still");
        return;
    }
    const int n = route->count();
    const float radius = route->WaypointRadius;
    for (Car& c : Cars) {
        engine::SceneObject* vehicle = c.CarTransform.get();
        if (!vehicle) {
            fault(kLostRacer,
                  "SCPSManager: racer \"" + c.Name + "\" has no vehicle; it is left where it stands");
            continue;
        }
        // Guards the indexing in showMarkers and below. A racer skipped here keeps its last
        // progress key and so still takes part in the sort.
        if (c.CurrentPosition < 0 || c.CurrentPosition >= n) {
            fault(kOffRoute, "SCPSManager: racer \"" + c.Name + "\" heads for waypoint " +
                                 engine::format::integer(c.CurrentPosition) + " of " +
                                 engine::format::integer(n));
            continue;
        }
        if (ShowNextCheckpoint && c.Player) showMarkers(c, n, radius);
        // The distance is the one measured in the previous call, and it is measured afresh below
        // for the new target. A racer therefore moves on by one waypoint at most per call.
        if (c.distance < radius) {
            // At the last waypoint the index isn't raised: the lap ends here, or waits for
            // HittedFinishLine if the lap line has a collider.
            if (c.CurrentPosition + 1 < n)
                ++c.CurrentPosition;
            else if (!UsesFinishLapCollider)
                PassedLapLine(c);
        }
        engine::SceneObject* next = route->wp[static_cast<std::size_t>(c.CurrentPosition)].get();
        if (!next) {
            fault(kLostWaypoint,
                  "SCPSManager: waypoint " + engine::format::integer(c.CurrentPosition) + " is gone");
            continue;
        }
        c.distance = engine::distance(vehicle->position(), next->position());
        if (c.Player && Arrow) aimArrow(c, *next);
        // Laps weigh most, then waypoints, then nearness, whose term is at most 1. On lap 2 of an
        // 8-waypoint route, heading for index 3 from 4 units away, the key is 16 + 0.2 + 3 = 19.2.
        c.finalConverted =
            static_cast<float>(c.CurrentLap * n) + (1.0f / (c.distance + 1.0f) + c.CurrentPosition);
    }
    if (A.size() != Cars.size()) A.assign(Cars.size(), 0.0f);
    // The keys are copied anew on each call, because the sort rearranges A along with the racers.
    for (std::size_t i = 0; i < Cars.size(); ++i)
        A[i] = Cars[i].finalConverted;
    SelectionSort(Cars, SavedList ? *SavedList : Cars);
}

// Sorts the keys in A upwards and moves the records of B with them, so the leader ends up last.
// Only the size of car is used. Keys 19.2, 17.5, 18.1 become 17.5, 19.2, 18.1 after the first pass
// and 17.5, 18.1, 19.2 after the second.
void SCPSManager::SelectionSort(std::vector<Car>& car, std::vector<Car>& B) {
    const std::size_t m = car.size();
    if (m < 2) return;
    // Tested before any swap, so a mismatch leaves the order whole rather than half sorted.
    if (A.size() < m || B.size() < m) {
        fault(kShortKeys, "SCPSManager: fewer progress keys than racers; the order stands");
        return;
    }
    for (std::size_t i = 0; i + 1 < m; ++i) {
        std::size_t k = i;
        // On equal keys the higher GridSlot counts as the smaller, putting the racer from further
        // back on the grid behind.
        for (std::size_t j = i + 1; j < m; ++j)
            if (A[j] < A[k] || (A[j] == A[k] && B[j].GridSlot > B[k].GridSlot)) k = j;
        // The key must move with its record, or later passes would compare the wrong racers.
        std::swap(A[i], A[k]);
        if (k != i) std::swap(B[i], B[k]); // exchanging a record with itself changes nothing
    }
}

void SCPSManager::CalculatePositions() {
    engine::Camera* camera = engine::Camera::main();
    int place = 1;
    for (int i = static_cast<int>(Cars.size()) - 1; i >= 0; --i, ++place) {
        Car& c = Cars[static_cast<std::size_t>(i)];
        if (c.Player && PlayerPosition) {
            // This is the index in the sorted array, not the place: as leader of four, the player
            // has index 3 and place 1.
            playerPlaceInArray = i;
            setText(PlayerPosition.get(), engine::format::integer(place));
        }
        engine::SceneObject* label = c.PositionText.get();
        engine::SceneObject* vehicle = c.CarTransform.get();
        // Comes after the player's own place is written, so that still updates when there is no
        // camera.
        if (!label || !vehicle || !camera) continue;
        const engine::SceneObject& eye = camera->object();
        const float d = engine::distance(vehicle->position(), eye.position());
        m_text.clear();
        if (d < kPlaceDistance) m_text = engine::format::integer(place);
        // Appends to the place set by the line above, which holds because the name's limit is the
        // shorter one.
        if (d < kNameDistance) m_text += " : " + c.Name;
        setText(label->getComponentInChildren<engine::Text>(true), m_text);
        // An empty label would be a bare box floating over its rider.
        label->setActive(!m_text.empty() && d >= kNearestLabel);
        label->setPosition(vehicle->position() + engine::Vec3::up() * c.CarHeight);
        // Taking the camera's rotation keeps the label facing the viewer.
        label->setRotation(eye.rotation());
    }
}

// Returns 0 when no racer is the player. FinishedRace hands this number to both the finish text
// and the rewards.
int SCPSManager::GetPlayerPosition() const {
    int place = 1;
    for (int i = static_cast<int>(Cars.size()) - 1; i >= 0; --i, ++place)
        if (Cars[static_cast<std::size_t>(i)].Player) return place;
    return 0;
}

} // namespace game
