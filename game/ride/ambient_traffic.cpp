// Which lines hold which vehicles. A vehicle is held by the nearest line ahead of it on its own
// lane (within the line's width, travelling the line's way) whose light is not green; on yellow
// only when it can still stop in front of the line, as a driver would.
#include "game/ride/ambient_traffic.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "game/core/game_constants.h"

#include <cmath>
#include <limits>

namespace game {

using engine::Vec3;

namespace {
// How closely a vehicle's heading must follow a line's way to count as coming up to it (cos 35°).
constexpr float kSameWay = 0.82f;

Vec3 flat(Vec3 v) {
    return engine::normalize(Vec3{v.x, 0, v.z});
}
} // namespace

Vec3 TrafficStopLine::travel() const {
    const TrafficLightCycle* head = light.get();
    return head ? flat(-head->object().forward()) : flat(object().forward());
}

void TrafficStopLine::describe(engine::TypeBuilder<TrafficStopLine>& t) {
    t.field("light", &TrafficStopLine::light).field("halfWidth", &TrafficStopLine::halfWidth);
}

void AmbientTraffic::onStart() {
    m_drivers.clear();
    engine::SceneObject* group = vehicles.get();
    if (!group) return;
    for (std::size_t i = 0; i < group->childCount(); ++i)
        if (auto* d = group->child(i)->getComponent<kits::vehicle::WaypointDriver>())
            m_drivers.emplace_back(d);
}

void AmbientTraffic::update() {
    const bool freeRide = GameConstants::freemode == 1 && GameConstants::currentSelectedMode == 0;
    if (freeRide == running) return;
    running = freeRide;
    if (engine::SceneObject* group = vehicles.get()) group->setActive(running);
}

void AmbientTraffic::fixedUpdate() {
    if (!running) return;
    for (const auto& ref : m_drivers)
        if (kits::vehicle::WaypointDriver* d = ref.get()) holdAtRedLines(*d);
}

void AmbientTraffic::holdAtRedLines(kits::vehicle::WaypointDriver& driver) const {
    const engine::SceneObject& o = driver.object();
    const Vec3 position = o.position();
    const Vec3 heading = flat(o.forward());
    const kits::vehicle::VehicleController* vehicle = driver.vehicle.get();
    const float speed = vehicle ? std::fabs(vehicle->drivingSpeed()) : 0.0f;
    const float braking = std::max(driver.plannedBraking, 0.5f);
    float nearest = std::numeric_limits<float>::infinity();
    Vec3 line;
    for (const auto& ref : stopLines) {
        const TrafficStopLine* stop = ref.get();
        if (!stop || !stop->light) continue;
        const int phase = stop->light->phase();
        if (phase == 0) continue;
        const Vec3 way = stop->travel();
        if (engine::dot(heading, way) < kSameWay) continue;
        const Vec3 at = stop->object().position();
        const Vec3 to = at - position;
        const float ahead = engine::dot(Vec3{to.x, 0, to.z}, way);
        const Vec3 across{way.z, 0, -way.x};
        if (ahead < 0 || ahead > lookAhead || std::fabs(engine::dot(to, across)) > stop->halfWidth) continue;
        // Yellow: stop if it can, else go on through.
        const float room = ahead - driver.holdMargin;
        if (phase == 1 && speed * speed > 2 * braking * std::max(room, 0.0f)) continue;
        if (ahead < nearest) {
            nearest = ahead;
            line = at;
        }
    }
    driver.holding = std::isfinite(nearest);
    if (driver.holding) driver.holdLine = line;
}

void AmbientTraffic::describe(engine::TypeBuilder<AmbientTraffic>& t) {
    t.field("vehicles", &AmbientTraffic::vehicles)
        .field("stopLines", &AmbientTraffic::stopLines)
        .field("lookAhead", &AmbientTraffic::lookAhead)
        .field("running", &AmbientTraffic::running);
}

} // namespace game
