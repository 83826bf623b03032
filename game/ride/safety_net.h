// The safety net under the city: a rider's bike that has fallen below the ground or got out of
// the playable area is set back on the nearest road, and a crashed bike stands up again on a
// road (in a level, at the last checkpoint passed, while the level's clock runs on).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_crash.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

/// One per riding scene. The roads are the boxes under `roads` (axis-aligned, as the streets are
/// built); the bikes are the objects tagged `bikeTag` that carry a BikeController.
class SafetyNet : public engine::Component {
public:
    engine::Ref<engine::SceneObject> roads;
    std::string bikeTag = "Player";
    /// A bike whose origin is lower than this (metres) has fallen through the world.
    float lowest = -2;
    /// A bike farther than this from the centre along x or z has left the playable area.
    float areaHalfSize = 240;
    /// Seconds a bike is lost before it is set back.
    float lostTime = 0.5f;

    /// Bikes set back so far.
    int rescues = 0;

    /// Where a bike at `near` riding towards `heading` is put on a road: the nearest point of the
    /// nearest road, turned along it the way closest to `heading`.
    std::optional<kits::bike::CrashPose> nearestRoad(engine::Vec3 near, engine::Vec3 heading) const;

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<SafetyNet>& t);

private:
    struct Road {
        engine::Vec3 min, max; // the box's corners; its top is max.y
    };
    struct Watched {
        engine::Ref<kits::bike::BikeController> bike;
        float lost = 0; // seconds below the ground or outside the area
    };

    std::optional<kits::bike::CrashPose> afterCrash(const kits::bike::BikeController& bike,
                                                    const kits::bike::CrashPose& suggested) const;
    bool onRoad(engine::Vec3 at) const;

    std::vector<Road> m_roads;
    std::vector<Watched> m_bikes;
};

} // namespace game
