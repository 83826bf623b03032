// A fixed algorithm (64-bit mt19937 with our own mapping) so results match on every platform.
#include "engine/core/random.h"

#include <random>

namespace engine::random {
namespace {
std::mt19937_64& gen() {
    static std::mt19937_64 g(1);
    return g;
}
} // namespace

void seed(std::uint64_t s) {
    gen().seed(s);
}

int range(int min, int max) {
    if (max <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection sampling keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do
        v = gen()();
    while (v >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(v % span));
}

float range(float min, float max) {
    double u = static_cast<double>(gen()() >> 11) * (1.0 / 9007199254740991.0);
    return static_cast<float>(min + (max - min) * u);
}

} // namespace engine::random
