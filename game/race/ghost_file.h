// The file of the best lap's ghost: the player's positions and headings on that lap, 20 a second,
// tied to the circuit they were ridden on. Reading checks everything (size, marks, checksum,
// numbers), so a damaged or foreign file is told apart from a ghost and never half-used.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::ghost {

/// Samples a second.
inline constexpr int kRate = 20;
inline constexpr float kInterval = 1.0f / kRate;
/// Thirty minutes of lap: a longer one is not kept.
inline constexpr std::size_t kMaxPoses = 30 * 60 * kRate;

struct Pose {
    engine::Vec3 position;
    float heading = 0; ///< degrees about the up axis
};

struct Lap {
    /// The circuit's mark (circuitMark); a ghost of another circuit is foreign.
    std::uint32_t circuit = 0;
    float seconds = 0;
    std::vector<Pose> poses;
};

/// A mark of a route's shape: its waypoint positions to the decimetre.
std::uint32_t circuitMark(const std::vector<engine::Vec3>& waypoints);

std::string encode(const Lap& lap);
/// False with `why` for anything but a ghost file of `circuit`.
bool decode(std::string_view bytes, std::uint32_t circuit, Lap& out, std::string& why);

/// Where the ghost is `t` seconds into its lap: between the two samples about `t`; the last
/// sample once the lap is over.
Pose poseAt(const Lap& lap, float t);

} // namespace game::ghost
