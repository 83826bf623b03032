// The kit's follow camera: rides behind and above the bike, smoothed so bumps and landings do not
// shake the view, and holds the hand-brake switch the game pulls while a level is being set up.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_controller.h"
#include "kits/bike/bike_crash.h"

#include <string>

namespace kits::bike {

/// Put on the main camera's object. Follows `target`, or the active object tagged `targetTag`
/// that carries a BikeController when no target is given (so it follows whichever bike is out).
class BikeCamera : public engine::Component {
public:
    engine::Ref<BikeController> target;
    std::string targetTag = "Player";
    float distance = 6;      ///< metres behind the bike
    float height = 2.4f;     ///< metres above the bike's origin
    float lookHeight = 1.0f; ///< the point looked at, above the bike's origin
    float lookAhead = 0;     ///< and this far ahead of the bike, so the road ahead shows
    /// Degrees the camera's field of view widens by at the bike's top speed (the sense of speed),
    /// from the field of view it had when it started following.
    float fovWidening = 0;
    /// How quickly the field of view follows the speed, per second.
    float fovFollowSpeed = 2;
    /// How quickly the camera swings round behind a turning bike, per second.
    float followSpeed = 4;
    /// How quickly it follows the bike up and down (jumps, ramps), per second.
    float heightFollowSpeed = 3;
    /// A jump of the bike farther than this (a respawn, a new level) moves the camera at once.
    float snapDistance = 25;
    /// Pulls the camera in front of walls between it and the bike.
    bool avoidWalls = true;
    /// Places the camera every frame. Another camera behaviour on the same camera turns this off
    /// while it drives; the hand brake and the widening with speed work either way, and following
    /// again starts with a snap.
    bool follow = true;

    /// Sets the bike's brake flag. Releasing it (false) also hands the controls back to the rider:
    /// it is how a ride starts after the bike was frozen and its control taken away.
    void HandBrake(bool on);

    /// The bike followed now (resolved again each frame when none is authored).
    BikeController* followed() const;
    /// Moves the camera straight to its place behind the bike, skipping the smoothing.
    void snap();

    void lateUpdate() override;

    static void describe(engine::TypeBuilder<BikeCamera>& t);

private:
    void place(const BikeController& bike);
    void widen(const BikeController& bike);

    engine::Ref<BikeController> m_last;
    engine::Vec3 m_lastTargetPosition;
    // The chase is smoothed in the bike's terms (which way it faces, how high it is), not in
    // world space, so the camera never drops back at speed.
    engine::Vec3 m_heading{0, 0, 1};
    float m_height = 0;
    bool m_placed = false;
    CrashShake m_shake;
    float m_baseFov = -1; // the camera's own field of view, before any widening
};

} // namespace kits::bike
