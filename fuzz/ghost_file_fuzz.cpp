// Fuzz target: the race ghost's file. The input is a would-be ghost file, read as it is and again with
// its checksum made right, each against the circuit mark it claims (so the fuzzer gets past both
// checks to the samples); what is accepted must write back to the very same bytes and replay to
// finite places at any time, and every refusal must say why.
#include "fuzz/fuzz_input.h"
#include "game/race/ghost_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(std::string_view in) {
    std::uint32_t circuit = 0;
    if (in.size() >= 16) std::memcpy(&circuit, in.data() + 12, 4); // little-endian, as the file is
    game::ghost::Lap lap;
    std::string why;
    if (!game::ghost::decode(in, circuit, lap, why)) {
        if (why.empty()) __builtin_trap();
        return;
    }
    if (lap.poses.empty() || lap.poses.size() > game::ghost::kMaxPoses) __builtin_trap();
    if (game::ghost::encode(lap) != in) __builtin_trap();
    for (float t : {-1.0f, 0.0f, 0.037f, lap.seconds * 0.5f, lap.seconds, 1e30f}) {
        const game::ghost::Pose p = game::ghost::poseAt(lap, t);
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z) ||
            !std::isfinite(p.heading))
            __builtin_trap();
    }
}

// The file's own checksum (FNV-1a of every byte before it), written over the input's last four bytes.
std::string withChecksum(std::string_view in) {
    std::string out(in);
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i + 4 < out.size(); ++i) {
        h ^= static_cast<unsigned char>(out[i]);
        h *= 16777619u;
    }
    for (int i = 0; i < 4; ++i)
        out[out.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>((h >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in = fuzz::text(data, size);
    check(in);
    if (size >= 4) check(withChecksum(in));
    return 0;
}
