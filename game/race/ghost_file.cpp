// The ghost file's bytes: "MCGHOST" and a version, the sample rate, the circuit's mark, the lap's
// seconds, the count, the samples as little-endian floats, and an FNV-1a checksum of all before.
#include "game/race/ghost_file.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace game::ghost {

namespace {

constexpr char kMagic[8] = {'M', 'C', 'G', 'H', 'O', 'S', 'T', '1'};
// The fields sit at fixed offsets that decode() reads by number: rate at 8, circuit at 12, seconds
// at 16, count at 20, samples from 24. A field added or moved here must move there too.
constexpr std::size_t kHeader = sizeof(kMagic) + 4 * 4; // rate, circuit, seconds, count
constexpr std::size_t kPoseBytes = 4 * 4;
// Farther than this from the origin no circuit of ours reaches.
constexpr float kMaxCoordinate = 100000;

// Each byte is mixed in before the multiply, and the unsigned arithmetic wraps by design.
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t h = 2166136261u) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Shifting out the low byte first fixes the file's byte order whatever the machine's own is.
void put(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put(std::string& out, float f) {
    put(out, std::bit_cast<std::uint32_t>(f));
}

// Does no bounds check: the caller must know that four bytes exist from `at`. The cast through
// unsigned char keeps bytes of 0x80 and above from sign-extending over the others.
std::uint32_t getU32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    return v;
}
float getF32(std::string_view in, std::size_t at) {
    return std::bit_cast<float>(getU32(in, at));
}

bool sane(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

// fmod keeps the sign of its input, so -340 stays -340 and needs the added turn to become 20.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360 : d;
}

} // namespace

// The count goes in first, then each coordinate rounded to tenths, so 12.34 counts as 123. Moving,
// adding or reordering waypoints changes the bytes hashed, and decode() then refuses ghosts saved
// under the old mark.
std::uint32_t circuitMark(const std::vector<engine::Vec3>& waypoints) {
    std::string bytes;
    put(bytes, static_cast<std::uint32_t>(waypoints.size()));
    for (const engine::Vec3& p : waypoints)
        for (float c : {p.x, p.y, p.z})
            put(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(c * 10))));
    return fnv1a(bytes);
}

std::string encode(const Lap& lap) {
    std::string out(kMagic, sizeof(kMagic));
    put(out, static_cast<std::uint32_t>(kRate));
    put(out, lap.circuit);
    put(out, lap.seconds);
    put(out, static_cast<std::uint32_t>(lap.poses.size()));
    for (const Pose& p : lap.poses) {
        put(out, p.position.x);
        put(out, p.position.y);
        put(out, p.position.z);
        put(out, p.heading);
    }
    // The hash is taken before its own four bytes are appended, matching the range decode()
    // checks.
    put(out, fnv1a(out));
    return out;
}

bool decode(std::string_view in, std::uint32_t circuit, Lap& out, std::string& why) {
    // The size test must come first: it keeps memcmp and the fixed header reads below inside the
    // buffer.
    if (in.size() < kHeader + 4 || std::memcmp(in.data(), kMagic, sizeof(kMagic)) != 0) {
        why = "not a ghost file";
        return false;
    }
    const std::size_t count = getU32(in, 20);
    // The exact size keeps every sample read below in range; one sample makes 24 + 16 + 4 = 44
    // bytes.
    if (count == 0 || count > kMaxPoses || in.size() != kHeader + count * kPoseBytes + 4) {
        why = "its length does not match its samples";
        return false;
    }
    if (getU32(in, in.size() - 4) != fnv1a(in.substr(0, in.size() - 4))) {
        why = "it is damaged (checksum)";
        return false;
    }
    if (getU32(in, 8) != static_cast<std::uint32_t>(kRate)) {
        why = "it was not recorded at 20 samples a second";
        return false;
    }
    if (getU32(in, 12) != circuit) {
        why = "it was ridden on another circuit";
        return false;
    }
    Lap lap;
    lap.circuit = circuit;
    lap.seconds = getF32(in, 16);
    // Written as a negated comparison so that NaN fails along with zero and negative times.
    if (!(lap.seconds > 0) || !sane(lap.seconds)) {
        why = "its lap time is not a time";
        return false;
    }
    lap.poses.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kPoseBytes;
        Pose& p = lap.poses[i];
        p.position = {getF32(in, at), getF32(in, at + 4), getF32(in, at + 8)};
        p.heading = getF32(in, at + 12);
        if (!sane(p.position.x) || !sane(p.position.y) || !sane(p.position.z) || !sane(p.heading)) {
            why = "a sample is not a place on the circuit";
            return false;
        }
    }
    // `out` is assigned only after every check has passed, so a refused file leaves the caller's
    // lap as it was.
    out = std::move(lap);
    return true;
}

// Negative times count as zero. At 1.03 s the position is 20.6, so the pose lies six tenths of the
// way from sample 20 to sample 21.
Pose poseAt(const Lap& lap, float t) {
    if (lap.poses.empty()) return {};
    const float at = std::max(0.0f, t) * kRate;
    // Past this test sample i + 1 exists; a lap of one sample always returns here.
    if (!(at < static_cast<float>(lap.poses.size() - 1))) return lap.poses.back();
    const std::size_t i = static_cast<std::size_t>(at);
    const Pose& a = lap.poses[i];
    const Pose& b = lap.poses[i + 1];
    const float f = at - static_cast<float>(i);
    // Turn the short way round: 350° to 10° passes through 0°, not 180°.
    float turn = wrapDegrees(b.heading - a.heading);
    // From 10° to 350° the wrapped difference is 340, which becomes -20.
    if (turn > 180) turn -= 360;
    return {engine::lerp(a.position, b.position, f), wrapDegrees(a.heading + turn * f)};
}

} // namespace game::ghost
