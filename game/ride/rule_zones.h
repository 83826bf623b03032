// The small zone components of a level and of the open city: traffic lights, stop points,
// parking bays, half-lap points and the zones that release pedestrians. Each reacts only to the
// player's bike (tag "Player"), except CheckCollision, which hears every collider.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

/// Judges the light when the bike leaves the crossing. A light that turned yellow when the bike
/// could no longer stop before the zone (its braking distance at its speed longer than its
/// distance to the zone) lets it through until it has left or the light is green again.
class CheckTrafficLights : public engine::Component {
public:
    /// The last created traffic light.
    static inline engine::Ref<CheckTrafficLights> instance;

    engine::Ref<engine::SceneObject> red;
    engine::Ref<engine::SceneObject> green;
    engine::Ref<engine::SceneObject> yellow;
    /// The last passage ignored the light.
    bool notFollowed = false;

    void onCreate() override;
    void fixedUpdate() override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<CheckTrafficLights>& t);

private:
    /// Metres from `point` to this zone's box across the ground (0 inside it).
    float distanceTo(engine::Vec3 point) const;

    bool m_wasYellow = false;
    bool m_committed = false; // caught by the yellow too close to stop
};

/// Clears its stopper, and itself, as soon as the bike is inside.
class StopPoint : public engine::Component {
public:
    engine::Ref<engine::SceneObject> Stopper;

    void onTriggerStay(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<StopPoint>& t);
};

/// Stops the bike where it enters and plays the parked sound once after two seconds inside; then
/// the bike is let go to ride on to the finish, and a bay once parked in holds it no more.
class ParkingScript : public engine::Component {
public:
    bool parked = false;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;

    /// Seconds left to stay in the bay.
    float remaining() const { return m_time; }

    static void describe(engine::TypeBuilder<ParkingScript>& t);

private:
    float m_time = 2.0f;
};

/// Remembers that the bike has passed it; never reset.
class HalfPoint : public engine::Component {
public:
    bool halfLapOver = false;

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<HalfPoint>& t);
};

/// Releases its pedestrians when the bike comes by.
class CheckCollision : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> peeps;

    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::TypeBuilder<CheckCollision>& t);
};

} // namespace game
