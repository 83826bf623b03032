// The safety net: roads read once from their boxes, the rider's bikes watched every frame.
#include "game/ride/safety_net.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/ride/player_controller.h"
#include "game/ride/ride_outcome.h"
#include "kits/bike/bike_controller.h"

#include <cmath>
#include <limits>

namespace game {

using engine::Vec3;
using kits::bike::CrashPose;

namespace {

// A point this close above a road's top, inside its edges, is on it.
constexpr float kOnRoadHeight = 1.5f;

CrashPose poseOf(const engine::SceneObject& marker) {
    return {marker.position(), marker.rotation()};
}

/// In a level, where its rider starts again: the last checkpoint passed, else the level's start.
std::optional<CrashPose> levelRestart(const kits::bike::BikeController& bike) {
    LevelElements* level = ride::currentLevelElements();
    const std::optional<int> mode = ride::currentMode();
    // With freemode at 1, mode 0 has no restart point, so callers fall back to the roads.
    if (!level || !mode || (GameConstants::freemode == 1 && *mode == 0)) return std::nullopt;
    const auto* player = bike.getComponent<PlayerController>();
    // The count is one ahead of the index: with 2 passed, the restart is checkPoints[1]. A count
    // of 0, one past the list or an unset entry falls through to the start point.
    const int passed = player ? player->count : 0;
    if (passed > 0 && passed <= static_cast<int>(level->checkPoints.size()))
        if (const auto& checkpoint = level->checkPoints[static_cast<std::size_t>(passed - 1)])
            return poseOf(*checkpoint);
    if (level->startPoint) return poseOf(*level->startPoint);
    return std::nullopt;
}

} // namespace

// Clamps the point to each road's footprint and keeps the road with the shortest gap; on a tie the
// earlier road stays. The result is then turned along the road and moved in from its edges.
std::optional<CrashPose> SafetyNet::nearestRoad(Vec3 near, Vec3 heading) const {
    const Road* best = nullptr;
    Vec3 bestPoint;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Road& r : m_roads) {
        // For a road spanning x 0 to 10 and z 0 to 100, a bike at x 14, z 30 gives the point 10,
        // 30 and a distance of 4. The height is the road's top.
        const Vec3 p{std::clamp(near.x, r.min.x, r.max.x), r.max.y, std::clamp(near.z, r.min.z, r.max.z)};
        // Height is left out, so a bike that has fallen far below a road still finds the one above
        // it.
        const float d = engine::length(Vec3{p.x - near.x, 0, p.z - near.z});
        if (d < bestDistance) {
            bestDistance = d;
            best = &r;
            bestPoint = p;
        }
    }
    if (!best) return std::nullopt;
    // Along the road, the way the bike was riding; a step in from its edge.
    const bool alongX = best->max.x - best->min.x > best->max.z - best->min.z;
    Vec3 along = alongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    // Turns the bike round only if it was heading the opposite way; riding straight across keeps
    // the positive axis.
    if (engine::dot(along, heading) < 0) along = -along;
    const float inset = 2;
    // On a road from x 0 to 10, a point on the edge at 10 moves in to 8. The same step on z keeps
    // the bike off the road's ends.
    bestPoint.x = std::clamp(bestPoint.x, std::min(best->min.x + inset, best->max.x),
                             std::max(best->max.x - inset, best->min.x));
    bestPoint.z = std::clamp(bestPoint.z, std::min(best->min.z + inset, best->max.z),
                             std::max(best->max.z - inset, best->min.z));
    return CrashPose{bestPoint, engine::Quat::lookRotation(along, Vec3::up())};
}

// Counts from the box's bottom to kOnRoadHeight above its top, edges included.
bool SafetyNet::onRoad(Vec3 at) const {
    for (const Road& r : m_roads)
        if (at.x >= r.min.x && at.x <= r.max.x && at.z >= r.min.z && at.z <= r.max.z && at.y >= r.min.y &&
            at.y <= r.max.y + kOnRoadHeight)
            return true;
    return false;
}

// A level's restart point wins even when the suggested place is on a road. An empty result means
// there is no better pose to offer: the suggestion is on a road already, or no roads are known.
std::optional<CrashPose> SafetyNet::afterCrash(const kits::bike::BikeController& bike,
                                               const CrashPose& suggested) const {
    if (auto restart = levelRestart(bike)) return restart;
    if (onRoad(suggested.position)) return std::nullopt;
    return nearestRoad(suggested.position, suggested.rotation * Vec3::forward());
}

void SafetyNet::onStart() {
    // Both lists are rebuilt from empty, so a second start does not double them. Roads moved or
    // bikes added afterwards are not noticed until then.
    m_roads.clear();
    if (engine::SceneObject* parent = roads.get()) {
        for (const auto& child : parent->children()) {
            const Vec3 at = child->position();
            // The scale is read as the box's full size and its rotation ignored: a child at the
            // origin scaled 10, 1, 100 spans x -5 to 5, with its top at 0.5.
            const Vec3 half = child->lossyScale() * 0.5f;
            m_roads.push_back({at - half, at + half});
        }
    }
    m_bikes.clear();
    world().forEachObject([&](engine::SceneObject& o) {
        if (o.tag != bikeTag) return;
        auto* bike = o.getComponent<kits::bike::BikeController>();
        if (!bike) return;
        m_bikes.push_back({bike, 0});
        // The callback holds this SafetyNet by plain pointer, so the net must live as long as a
        // crash can call it.
        if (auto* crash = o.getComponent<kits::bike::BikeCrash>())
            crash->placeAfterCrash = [this](const kits::bike::BikeController& b, const CrashPose& suggested) {
                return afterCrash(b, suggested);
            };
    });
}

void SafetyNet::update() {
    const float dt = engine::time().deltaTime;
    for (Watched& w : m_bikes) {
        kits::bike::BikeController* bike = w.bike.get();
        // A bike switched off is skipped with its lost time kept, not reset.
        if (!bike || !bike->object().activeInHierarchy()) continue;
        const Vec3 at = bike->object().position();
        const bool lost = at.y < lowest || std::fabs(at.x) > areaHalfSize || std::fabs(at.z) > areaHalfSize;
        // The time must be unbroken: one frame back inside starts it again from 0. With lostTime
        // 0.5 and frames of 0.25 s, the second lost frame sets the bike back.
        w.lost = lost ? w.lost + dt : 0;
        if (w.lost < lostTime) continue;
        // Reset before a pose is sought, so a bike with nowhere to go is tried again after another
        // lostTime, not on each frame.
        w.lost = 0;
        std::optional<CrashPose> pose = levelRestart(*bike);
        if (!pose) pose = nearestRoad(at, bike->object().forward());
        if (!pose) continue;
        kits::bike::placeBike(*bike, *pose);
        if (auto* crash = bike->getComponent<kits::bike::BikeCrash>()) crash->forget();
        // Counts only bikes that were really moved; those without a pose have left the loop above.
        ++rescues;
        engine::log::info(bike->object().name + " was lost and is set back on the road");
    }
}

void SafetyNet::describe(engine::TypeBuilder<SafetyNet>& t) {
    t.field("roads", &SafetyNet::roads)
        .field("bikeTag", &SafetyNet::bikeTag)
        .field("lowest", &SafetyNet::lowest)
        .field("areaHalfSize", &SafetyNet::areaHalfSize)
        .field("lostTime", &SafetyNet::lostTime)
        .field("rescues", &SafetyNet::rescues);
}

} // namespace game
