// The one seeded random generator of the process (`--seed`), so a run replays exactly.
#pragma once

#include <cstdint>

namespace engine::random {

void seed(std::uint64_t seed);
/// Uniform integer in [min, max); min when the range is empty.
int range(int min, int max);
/// Uniform float in [min, max].
float range(float min, float max);

} // namespace engine::random
