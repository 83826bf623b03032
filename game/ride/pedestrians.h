// Pedestrians at the crossings: each walker crosses from its start marker to its end marker and
// reports reaching its arrival zone; the crossing check counts the reports and lifts its barrier
// when everyone is over. The walk cycle swings a walker's limbs while it walks.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "game/core/game_constants.h"

#include <vector>

namespace game {

/// One pedestrian: walks the straight line between its markers at `speed`, in game time, and
/// leaves the street when it enters the arrival zone of its gender.
class walk : public engine::Component {
public:
    engine::Ref<engine::SceneObject> startMarker;
    engine::Ref<engine::SceneObject> endMarker;
    /// Units per second.
    float speed = 1;
    // Set before the first frame.
    float startTime = 0;
    float journeyLength = 0;
    PedType SetGender = PedType::Man;

    void onStart() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

    static void describe(engine::TypeBuilder<walk>& t);

private:
    bool m_warned = false;

    /// True with both markers; without one the walker stands where it is, said once.
    bool hasMarkers();
    void crossed(const char* line);
};

/// A crossing: counts the pedestrians that report having crossed and removes `Block` when the
/// count reaches the crossing's total.
class PedCheck : public engine::Component {
public:
    /// A handler of the shared notification: the crossing check whose Call() it runs.
    using PassedPassenger = engine::Ref<PedCheck>;

    engine::Ref<engine::SceneObject> Block;
    /// Every active crossing check, once each: a crossing pedestrian reaches all of them.
    static inline std::vector<PassedPassenger> PassedCount;
    int TotalPedestrians = 0;
    int PassedPedestrian = 0;

    void Call();
    void Check();
    /// Raises the shared notification: Call() on every registered crossing check.
    static void raisePassedCount();

    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<PedCheck>& t);

private:
    void unregister();
};

/// The walk cycle: legs and arms swing about their hips and shoulders while the component is
/// enabled; switched off, the walker freezes mid-stride.
class WalkCycle : public engine::Component {
public:
    engine::Ref<engine::SceneObject> legLeft;
    engine::Ref<engine::SceneObject> legRight;
    engine::Ref<engine::SceneObject> armLeft;
    engine::Ref<engine::SceneObject> armRight;
    /// Largest swing either way, in degrees.
    float swing = 28;
    /// Strides (one swing forward and back) per second.
    float stridesPerSecond = 0.9f;

    void update() override;

    static void describe(engine::TypeBuilder<WalkCycle>& t);

private:
    float m_phase = 0;
};

/// Registers walk, PedCheck and WalkCycle.
void registerPedestrianTypes();

} // namespace game
