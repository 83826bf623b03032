// The engine's gearbox as the sound and the dashboard hear it: the speed picks a gear, the revs
// climb through it and fall back at each change up. No torque curve; the drive is the vehicle's.
#pragma once

namespace kits::vehicle {

/// Gears split the speed range evenly. In first the revs run from idle (0) to full (1); in every
/// higher gear they start from `shiftRevs`, where the change up left them. Going down a gear
/// waits until the speed is `hysteresis` (a share of the top speed) below the change, so a
/// vehicle holding its speed at a boundary does not hunt between two gears.
class Gearbox {
public:
    int gears = 5;
    /// The revs at the bottom of every gear above first, just after a change up.
    float shiftRevs = 0.35f;
    /// The most the throttle alone revs the engine in first gear (on the spot, clutch slipping).
    float freeRevs = 0.5f;
    float hysteresis = 0.03f;

    /// Moves to the gear for `speedShare` (speed over top speed; its size only) and returns the
    /// revs there for `throttle` 0..1. Revs stay within 0..1.
    float update(float speedShare, float throttle);
    /// The gear in use, 1 to `gears`.
    int gear() const { return m_gear; }
    /// Back in first, as at a standstill.
    void reset() { m_gear = 1; }

private:
    int m_gear = 1;
};

} // namespace kits::vehicle
