// Rendered clips on disk. A file is a fixed header (magic, format, parameter hash, frame count,
// sample rate, a checksum of the samples) followed by the mono 16-bit samples; every field is
// checked before the samples are used.
#include "engine/audio/clip_cache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

namespace engine::clip_cache {
namespace {

// Raise this whenever renderSynth gives different samples for the same parameters: the old files
// then no longer match any key and are replaced as their clips are rendered again.
constexpr std::uint32_t kSynthVersion = 1;
constexpr char kMagic[8] = {'M', 'C', 'C', 'L', 'I', 'P', 0, 1};

struct Header {
    char magic[8];
    std::uint64_t key;
    std::uint64_t frames;
    std::uint32_t sampleRate;
    std::uint32_t synthVersion;
    std::uint64_t checksum;
};

std::mutex g_mutex;
std::filesystem::path g_directory;
std::atomic<int> g_hits{0}, g_misses{0}, g_rejected{0};

// FNV-1a: small, fast and plenty to tell one set of parameters or one damaged file from another.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(T v) {
        bytes(&v, sizeof v);
    }
};

std::filesystem::path fileFor(const std::filesystem::path& dir, std::uint64_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.clip", static_cast<unsigned long long>(k));
    return dir / name;
}

std::uint64_t checksum(const std::vector<std::int16_t>& samples) {
    Hash h;
    h.bytes(samples.data(), samples.size() * sizeof(std::int16_t));
    return h.h;
}

} // namespace

void setDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(g_mutex);
    g_directory = dir;
}

std::filesystem::path directory() {
    std::lock_guard lock(g_mutex);
    return g_directory;
}

std::uint64_t key(const SynthPatch& p) {
    // Every field of the patch, in a fixed order. A new synthesiser parameter must be added here.
    Hash h;
    h.value(kSynthVersion);
    h.value(p.duration);
    h.value(p.tempo);
    h.value(p.loop);
    h.value(p.gain);
    h.value(p.sampleRate);
    h.value(p.voices.size());
    for (const SynthVoice& v : p.voices) {
        h.value(static_cast<int>(v.wave));
        for (float f :
             {v.freq, v.sweepTo, v.attack, v.decay, v.sustain, v.release, v.gain, v.vibratoRate,
              v.vibratoDepth, v.tremoloRate, v.tremoloDepth, v.lowPass, v.duty, v.detune, v.start, v.length})
            h.value(f);
        h.value(static_cast<int>(v.sweep));
        h.value(v.seed);
        h.value(v.notes.size());
        for (const SynthNote& n : v.notes) {
            h.value(n.beat);
            h.value(n.beats);
            h.value(n.freq);
            h.value(n.gain);
        }
    }
    return h.h;
}

bool load(const SynthPatch& patch, std::vector<std::int16_t>& samples) {
    std::filesystem::path dir = directory();
    if (dir.empty()) return false;
    const std::uint64_t k = key(patch);
    const std::uint64_t frames = synthFrames(patch);
    std::ifstream in(fileFor(dir, k), std::ios::binary);
    if (!in) {
        ++g_misses;
        return false;
    }
    Header h{};
    in.read(reinterpret_cast<char*>(&h), sizeof h);
    std::vector<std::int16_t> read;
    bool good = in.gcount() == static_cast<std::streamsize>(sizeof h) &&
                std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.key == k && h.frames == frames &&
                h.synthVersion == kSynthVersion &&
                h.sampleRate == static_cast<std::uint32_t>(patch.sampleRate);
    if (good) {
        read.resize(frames);
        in.read(reinterpret_cast<char*>(read.data()),
                static_cast<std::streamsize>(frames * sizeof(std::int16_t)));
        // Exactly the samples promised: no fewer, no more, and the checksum they were written with.
        good = in.gcount() == static_cast<std::streamsize>(frames * sizeof(std::int16_t)) &&
               in.peek() == std::char_traits<char>::eof() && checksum(read) == h.checksum;
    }
    if (!good) {
        ++g_misses;
        ++g_rejected;
        return false;
    }
    ++g_hits;
    samples = std::move(read);
    return true;
}

bool store(const SynthPatch& patch, const std::vector<std::int16_t>& samples) {
    std::filesystem::path dir = directory();
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::uint64_t k = key(patch);
    std::filesystem::path target = fileFor(dir, k);
    std::filesystem::path temp = target;
    temp += ".part";
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = k;
    h.frames = samples.size();
    h.sampleRate = static_cast<std::uint32_t>(patch.sampleRate);
    h.synthVersion = kSynthVersion;
    h.checksum = checksum(samples);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false; // a read-only save folder: the clip is simply rendered again next time
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

Counts counts() {
    return {g_hits.load(), g_misses.load(), g_rejected.load()};
}

} // namespace engine::clip_cache
