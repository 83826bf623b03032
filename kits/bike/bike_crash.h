// Crashes: a blow that takes too much speed out of the bike at once, or a landing too far over,
// brings it down. The bike is left to the physics (tipped onto its side to slide), the rider is
// thrown off, sparks, dust and a crash sound go off, the phone buzzes; after `downTime` the bike is
// stood up again on the road where it went down (or where the game says) and rides on.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/components.h"

#include <functional>
#include <optional>

namespace kits::bike {

class BikeController;

/// Where a crashed bike is stood up again, in world space.
struct CrashPose {
    engine::Vec3 position;
    engine::Quat rotation;
};

/// Puts the bike at `pose`, standing still: the body moves with it.
void placeBike(BikeController& bike, const CrashPose& pose);

/// Put beside a BikeController (on the object of its body); the controller asks it every step.
/// Its count and state are the controller's `crashCount` and `crashed`.
///
/// The blow is measured, not assumed: the change of the body's velocity along the ground over the
/// steps just after a collision (`impactWindow` seconds), whatever changed it, so a scrape along a
/// wall (which only takes out the speed into the wall) stays below it.
class BikeCrash : public engine::Component {
public:
    /// Speed lost (or gained) in one blow that brings the bike down, m/s (30 km/h).
    float impactSpeed = 30 / 3.6f;
    /// Seconds after a collision over which the velocity change is summed.
    float impactWindow = 0.1f;
    /// Touching down with the bike tilted further than this off the road (pitch or lean, degrees).
    float landingTilt = 55;
    /// Seconds the bike stays down before it is stood up again.
    float downTime = 2;

    // ---- what the crash looks, sounds and feels like (each optional) ----
    engine::Ref<engine::ParticleSystem> sparks;
    engine::Ref<engine::ParticleSystem> dust;
    engine::Ref<engine::AudioSource> sound;
    /// The rider's object on the bike: thrown off in the crash, seated again when the bike is up.
    engine::Ref<engine::SceneObject> rider;
    /// Milliseconds the phone vibrates (0: never, as for the computer's riders).
    int vibrateMilliseconds = 0;

    /// Where the bike is stood up again, given where it would be: on the ground where it went
    /// down, a step back from what it hit and turned along it. Giving no pose (or being empty)
    /// keeps that; a computer rider with a waypoint driver is put back on its route instead.
    std::function<std::optional<CrashPose>(const BikeController&, const CrashPose& suggested)>
        placeAfterCrash;

    /// Brings the bike down now.
    void Crash();
    /// Stands a crashed bike up again now (where it would be after `downTime`).
    void Recover();

    // ---- the controller's calls ----
    /// At the start of a step, with what the wheels feel now: judges the step just run and, while
    /// the bike is down, counts down to its recovery. True while down (the controller then leaves
    /// the body to the physics).
    bool judge(BikeController& bike, bool grounded, engine::Vec3 groundNormal, float step);
    /// The bike was frozen or put somewhere by the game: whatever was going on is over.
    void forget();

    void onCollisionEnter(const engine::Collision& collision) override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<BikeCrash>& t);

private:
    BikeController* bike() const;
    void goDown(BikeController& bike);
    void standUp(BikeController& bike);
    CrashPose restingPose(const BikeController& bike) const;
    void throwRider(engine::Vec3 velocity);
    void seatRider();

    engine::Vec3 m_last; // the body's velocity at the last step's judgement
    bool m_haveLast = false;
    engine::Vec3 m_beforeBlow; // its velocity before the collision being judged
    float m_blowLeft = 0;      // seconds of the blow still to sum, from a collision's start
    engine::Vec3 m_blow;       // velocity change summed since that collision (across the road)
    bool m_blowing = false;    // a blow is being summed
    bool m_wasGrounded = true;
    float m_downLeft = 0;                // seconds until the bike stands up again
    engine::Vec3 m_downAt;               // where it went down
    engine::Vec3 m_downHeading{0, 0, 1}; // which way it was riding
    engine::Vec3 m_pushedBack;           // which way the blow pushed it (away from what it hit)
    // The thrown rider: where it was seated, and its flight.
    engine::Ref<engine::SceneObject> m_riderParent;
    engine::Vec3 m_riderSeat;
    engine::Quat m_riderSeatRotation;
    engine::Vec3 m_riderWorld, m_riderVelocity, m_riderSpin; // its middle, m/s, degrees a second
    engine::Quat m_riderWorldRotation;
    bool m_riderThrown = false;
};

/// A short shake of a camera when the bike it follows crashes: each camera keeps one and adds
/// `offset` to its place every frame.
class CrashShake {
public:
    /// Metres to add to the camera's position this frame for `bike` (null: none).
    engine::Vec3 offset(const BikeController* bike, float dt);

private:
    const BikeController* m_bike = nullptr;
    int m_seen = 0;
    float m_left = 0;
    float m_phase = 0;
};

} // namespace kits::bike
