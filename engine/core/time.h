// The clock every component reads: scaled frame time, game time, real time and the time scale.
// One world runs at a time, so the clock is reachable without passing the world around.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;

    float deltaTime = 0;         ///< game time of this frame (the fixed step inside physics calls)
    float unscaledDeltaTime = 0; ///< real time of this frame, capped
    double time = 0;             ///< game time since start
    double unscaledTime = 0;     ///< real frame clock since start (capped frames)
    double realtime = 0;         ///< real time since start
    float timeScale = 1;
    std::int64_t frameCount = 0;
    float fixedDeltaTime = kFixedStep;
    int targetFrameRate = -1; ///< -1: the platform's default (vsync)
};

/// Waits and due times compare with this slack: frame times are floats, so five frames of 0.01 s
/// sum to a hair under 0.05 s, and a wait of 0.05 s must still end on the fifth frame.
inline constexpr double kTimeEpsilon = 1e-6;

/// The clock of the running world.
Time& time();

} // namespace engine
