// Fuzz target: the race ghost's file. The input is a would-be ghost file, read against the circuit
// mark it claims (so the fuzzer gets past that check); what is accepted must write back to the very
// same bytes and replay to finite places at any time, and every refusal must say why.
#include "fuzz/fuzz_input.h"
#include "game/race/ghost_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in = fuzz::text(data, size);
    std::uint32_t circuit = 0;
    if (size >= 16) std::memcpy(&circuit, data + 12, 4); // little-endian machines, as the file is
    game::ghost::Lap lap;
    std::string why;
    if (!game::ghost::decode(in, circuit, lap, why)) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (lap.poses.empty() || lap.poses.size() > game::ghost::kMaxPoses) __builtin_trap();
    if (game::ghost::encode(lap) != in) __builtin_trap();
    for (float t : {-1.0f, 0.0f, 0.037f, lap.seconds * 0.5f, lap.seconds, 1e30f}) {
        const game::ghost::Pose p = game::ghost::poseAt(lap, t);
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
            !std::isfinite(p.heading))
            __builtin_trap();
    }
    return 0;
}
