// The synthesiser's oscillators, envelope, filter and loop joining. Saw and square waves are
// band-limited with polyBLEP so high notes do not alias into a hiss; everything else is kept
// deliberately simple. Music clips run to several seconds of many voices, so the per-sample work
// avoids library calls: a polynomial sine, sweeps as a per-sample step, envelopes without divisions.
#include "engine/audio/synth.h"

#include "engine/core/threads.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <future>

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// sin(2π·x) for x in cycles: the argument is folded into a quarter wave and a Taylor polynomial to
// the 11th power does the rest, good to 1e-7 (16-bit samples cannot show the difference) at a
// fraction of std::sin's cost. Clips are rendered sample by sample, so this is the inner loop.
double sinCycles(double x) {
    double r = x - std::floor(x); // [0, 1)
    if (r > 0.5) r -= 1.0;        // (-0.5, 0.5]
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;
    const double z = kTwoPi * r; // [-π/2, π/2]
    const double z2 = z * z;
    return z * (1.0 +
                z2 * (-1.0 / 6 +
                      z2 * (1.0 / 120 + z2 * (-1.0 / 5040 + z2 * (1.0 / 362880 + z2 * (-1.0 / 39916800))))));
}

// xorshift32: cheap, seeded, and the same on every machine, so noise clips never change.
struct Noise {
    std::uint32_t state;
    Noise() : Noise(1) {}
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state * (2.0 / 4294967295.0) - 1.0);
    }
};

// Smooths the step of a saw or square edge over one sample either side of it.
double polyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

struct Oscillator {
    Waveform wave;
    double duty;
    Noise noise;
    double phase = 0; // in cycles, 0..1

    // The sample at the current phase, then advances by `inc` cycles.
    float next(double inc) {
        const double t = phase;
        double v = 0;
        switch (wave) {
        case Waveform::Sine:
            v = sinCycles(t);
            break;
        case Waveform::Square: {
            v = t < duty ? 1.0 : -1.0;
            v += polyBlep(t, inc);
            double falling = t - duty;
            if (falling < 0) falling += 1.0;
            v -= polyBlep(falling, inc);
            break;
        }
        case Waveform::Saw:
            v = 2.0 * t - 1.0 - polyBlep(t, inc);
            break;
        case Waveform::Triangle:
            v = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
            break;
        case Waveform::Noise:
            v = noise.next();
            break;
        }
        phase += inc;
        if (phase >= 1.0) phase -= std::floor(phase);
        return static_cast<float>(v);
    }
};

// Two one-pole stages: 12 dB per octave, no resonance, no surprises.
struct LowPass {
    float a = 0;
    float y1 = 0, y2 = 0;
    LowPass() = default;
    LowPass(float cutoff, int rate) {
        if (cutoff > 0) a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / rate));
    }
    float run(float x) {
        if (a <= 0) return x;
        y1 += a * (x - y1);
        y2 += a * (y1 - y2);
        return y2;
    }
};

// ADSR over a tone of `len` seconds whose release ends exactly at its end, so a tone never
// outlasts its slot. Decay and release fall along (1 - x)² for a plucked, natural shape.
class Envelope {
public:
    Envelope(const SynthVoice& v, double len)
        : m_attack(v.attack), m_decay(v.decay), m_sustain(v.sustain), m_len(len),
          m_releaseStart(std::max(0.0, len - std::max(0.0, static_cast<double>(v.release)))),
          m_invAttack(v.attack > 0 ? 1.0 / v.attack : 0.0), m_invDecay(v.decay > 0 ? 1.0 / v.decay : 0.0),
          m_invRelease(len > m_releaseStart ? 1.0 / (len - m_releaseStart) : 0.0),
          m_atRelease(held(m_releaseStart)) {}

    float at(double t) const {
        if (t < m_releaseStart) return static_cast<float>(held(t));
        if (t >= m_len) return 0;
        const double x = 1.0 - (t - m_releaseStart) * m_invRelease;
        return static_cast<float>(m_atRelease * x * x);
    }

private:
    double held(double t) const {
        if (t < m_attack) return t * m_invAttack;
        const double d = t - m_attack;
        if (d < m_decay) {
            const double x = 1.0 - d * m_invDecay;
            return m_sustain + (1.0 - m_sustain) * x * x;
        }
        return m_sustain;
    }

    double m_attack, m_decay, m_sustain, m_len, m_releaseStart;
    double m_invAttack, m_invDecay, m_invRelease;
    double m_atRelease;
};

struct Tone {
    double start = 0; // seconds
    double length = 0;
    double freqFrom = 0, freqTo = 0;
    float gain = 1;
};

// A rate rounded so that a whole number of cycles fits the loop (at least one when non-zero).
double wholeCycles(double rate, double loopSeconds) {
    if (rate <= 0 || loopSeconds <= 0) return rate;
    return std::max(1.0, std::round(rate * loopSeconds)) / loopSeconds;
}

// The notes of a chord sound together: they share their start, length, envelope and modulation,
// and are rendered in one pass with one oscillator and filter each. The filters are the slow part
// (each sample waits for the one before), so running several side by side keeps the processor busy.
constexpr std::size_t kMaxChord = kMaxSynthChord;

// Adds the tones of `voice` in `chord` (1 to kMaxChord of them, all with the first one's start and
// length) into `out` from sample `first` for `count` samples. A held tone has no envelope: it is
// one period of a loop that never starts or ends. A pitch sweep advances by one step a sample (a
// constant ratio for exponential sweeps) until the tone's length, then holds.
void renderChord(const SynthVoice& voice, const Tone* chord, std::size_t tones, int rate,
                 std::vector<float>& out, std::size_t first, std::size_t count, bool held,
                 double loopSeconds) {
    if (first >= out.size() || tones == 0) return;
    count = std::min(count, out.size() - first);
    const Tone& shape = chord[0];
    const Envelope envelope(voice, shape.length);
    double vibratoRate = voice.vibratoRate;
    double tremoloRate = voice.tremoloRate;
    if (held) {
        vibratoRate = wholeCycles(vibratoRate, loopSeconds);
        tremoloRate = wholeCycles(tremoloRate, loopSeconds);
    }
    const double invRate = 1.0 / rate;
    const double sweepSamples = shape.length > 0 ? shape.length * rate : 0.0;
    const bool vibrato = voice.vibratoDepth != 0 && vibratoRate > 0;
    const bool tremolo = voice.tremoloDepth != 0 && tremoloRate > 0;
    const double vibratoOctaves = voice.vibratoDepth / 12.0;

    struct Lane {
        Oscillator osc;
        LowPass filter;
        double sweep, end, ratio, step;
        bool sweeping;
        double gain;
    };
    std::array<Lane, kMaxChord> lanes{};
    tones = std::min(tones, kMaxChord);
    for (std::size_t k = 0; k < tones; ++k) {
        double f0 = chord[k].freqFrom, f1 = chord[k].freqTo;
        if (held) f0 = f1 = wholeCycles(f0, loopSeconds);
        const bool exponential = voice.sweep == SweepCurve::Exponential && f0 > 0 && f1 > 0;
        const bool sweeping = f0 != f1 && sweepSamples > 0;
        lanes[k] = {Oscillator{voice.wave, std::clamp(static_cast<double>(voice.duty), 0.01, 0.99),
                               Noise(voice.seed)},
                    LowPass(voice.lowPass, rate),
                    f0,
                    f1,
                    sweeping && exponential ? std::exp(std::log(f1 / f0) / sweepSamples) : 1.0,
                    sweeping && !exponential ? (f1 - f0) / sweepSamples : 0.0,
                    sweeping,
                    static_cast<double>(voice.gain) * chord[k].gain};
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * invRate;
        const bool stepping = static_cast<double>(i + 1) < sweepSamples;
        const double bend = vibrato ? std::exp2(vibratoOctaves * sinCycles(vibratoRate * t)) : 1.0;
        double s = 0;
        for (std::size_t k = 0; k < tones; ++k) {
            Lane& lane = lanes[k];
            const double f = lane.sweep * bend;
            if (lane.sweeping)
                lane.sweep = !stepping           ? lane.end
                             : lane.ratio != 1.0 ? lane.sweep * lane.ratio
                                                 : lane.sweep + lane.step;
            s += lane.filter.run(lane.osc.next(std::max(0.0, f) * invRate)) * lane.gain;
        }
        if (tremolo) s *= 1.0 - voice.tremoloDepth * 0.5 * (1.0 - sinCycles(tremoloRate * t + 0.25));
        if (!held) s *= envelope.at(t);
        out[first + i] += static_cast<float>(s);
    }
}

double secondsPerBeat(const SynthPatch& p) {
    return 60.0 / (p.tempo > 0 ? p.tempo : 120.0);
}

std::size_t maxSynthFrames(int rate) {
    return static_cast<std::size_t>(std::llround(double{kMaxSynthSeconds} * rate));
}

// Patches longer than this many samples times voices render their voices on threads of their own.
constexpr std::size_t kThreadedSamples = 1'000'000;

// What one voice adds to the clip: its timed tones and its held (loop-long) tones, each empty
// when the voice has none.
struct VoiceMix {
    std::vector<float> timed, held;
};

struct VoiceRender {
    const SynthPatch& p;
    int rate;
    double duration;
    std::size_t n;
    double loopSeconds;    // exactly the rendered period
    std::size_t maxFrames; // kMaxSynthSeconds at the rate: no buffer grows past it

    void voice(const SynthVoice& v, std::size_t fade, VoiceMix& mix, const std::stop_token& stop) const {
        const double spb = secondsPerBeat(p);
        const double detune = std::exp2(v.detune / 1200.0);
        const double sweepRatio = v.sweepTo > 0 && v.freq > 0 ? static_cast<double>(v.sweepTo) / v.freq : 1.0;
        std::vector<Tone> tones;
        if (v.notes.empty()) {
            const double length = v.length > 0 ? v.length : duration - v.start;
            if (length <= 0) return;
            const double f0 = v.freq * detune;
            Tone tone{v.start, length, f0, f0 * sweepRatio, 1.0f};
            if (p.loop && v.length <= 0 && v.start <= 0) {
                mix.held.assign(n + fade, 0.0f);
                renderChord(v, &tone, 1, rate, mix.held, 0, mix.held.size(), true, loopSeconds);
                return;
            }
            tones.push_back(tone);
        } else {
            for (const SynthNote& note : v.notes) {
                const double f0 = (note.freq > 0 ? note.freq : v.freq) * detune;
                tones.push_back(
                    {v.start + note.beat * spb, note.beats * spb, f0, f0 * sweepRatio, note.gain});
            }
        }
        mix.timed.assign(n, 0.0f);
        // Notes of a chord follow each other in the list with the same start and length.
        for (std::size_t c = 0, size = 1; c < tones.size(); c += size) {
            if (stop.stop_requested()) return;
            const Tone& tone = tones[c];
            for (size = 1; c + size < tones.size() && size < kMaxChord &&
                           tones[c + size].start == tone.start && tones[c + size].length == tone.length;
                 ++size) {
            }
            if (tone.length <= 0) continue;
            const double limit = static_cast<double>(maxFrames);
            const auto first =
                static_cast<std::size_t>(std::llround(std::min(std::max(0.0, tone.start) * rate, limit)));
            const auto count = static_cast<std::size_t>(std::min(std::ceil(tone.length * rate), limit));
            if (!p.loop && first >= n) continue;
            // A loop's tails wrap round, but a tone built in code past the longest clip is cut there
            // rather than growing the buffer without end.
            if (p.loop && first >= maxFrames) continue;
            if (p.loop && first + count > mix.timed.size())
                mix.timed.resize(std::min(first + count, maxFrames), 0.0f);
            renderChord(v, &tone, size, rate, mix.timed, first, count, false, loopSeconds);
        }
    }
};

} // namespace

float synthDuration(const SynthPatch& p) {
    if (p.duration > 0) return p.duration;
    const double spb = secondsPerBeat(p);
    double end = 0;
    bool anyNotes = false;
    for (const SynthVoice& v : p.voices) {
        if (!v.notes.empty()) {
            anyNotes = true;
            for (const SynthNote& n : v.notes)
                end = std::max(end, v.start + (n.beat + n.beats) * spb);
        } else if (v.length > 0) {
            end = std::max(end, static_cast<double>(v.start + v.length));
        }
    }
    // A music loop is whole beats long, or the bar would stumble at every repeat.
    if (p.loop && anyNotes) end = std::ceil(end / spb - 1e-6) * spb;
    return static_cast<float>(end);
}

std::size_t synthFrames(const SynthPatch& p) {
    const int rate = p.sampleRate > 0 ? p.sampleRate : kSynthSampleRate;
    const double seconds =
        std::min(std::max(0.0, static_cast<double>(synthDuration(p))), double{kMaxSynthSeconds});
    return std::min(static_cast<std::size_t>(std::llround(seconds * rate)), maxSynthFrames(rate));
}

std::vector<std::int16_t> renderSynth(const SynthPatch& p, const std::stop_token& stop) {
    const int rate = p.sampleRate > 0 ? p.sampleRate : kSynthSampleRate;
    const std::size_t n = synthFrames(p);
    std::vector<std::int16_t> result(n);
    if (n == 0) return result;
    const VoiceRender render{p,
                             rate,
                             std::min(static_cast<double>(synthDuration(p)), double{kMaxSynthSeconds}),
                             n,
                             static_cast<double>(n) / rate,
                             maxSynthFrames(rate)};
    const std::size_t fade = p.loop ? std::min<std::size_t>(n / 4, static_cast<std::size_t>(rate / 100)) : 0;

    // Each voice renders into buffers of its own, on threads of their own for a long patch, and the
    // voices are mixed in their order afterwards, so the sum never depends on the threads.
    std::vector<VoiceMix> voices(p.voices.size());
    auto renderOne = [&](std::size_t k) { render.voice(p.voices[k], fade, voices[k], stop); };
    if (kThreadsAvailable && n * p.voices.size() >= kThreadedSamples && p.voices.size() > 1) {
        std::vector<std::future<void>> others;
        for (std::size_t k = 1; k < p.voices.size(); ++k)
            others.push_back(std::async(std::launch::async, renderOne, k));
        renderOne(0);
        for (auto& o : others)
            o.get();
    } else {
        for (std::size_t k = 0; k < p.voices.size(); ++k)
            renderOne(k);
    }
    if (stop.stop_requested()) return result;

    // Timed tones sit in `timed` (folded round the loop's end below); held tones in `held`, rendered
    // a fade's length past the end so the joint can be cross-faded into the start.
    std::size_t timedSize = n;
    for (const VoiceMix& v : voices)
        timedSize = std::max(timedSize, v.timed.size());
    std::vector<float> timed(timedSize, 0.0f);
    std::vector<float> held(p.loop ? n + fade : 0, 0.0f);
    for (const VoiceMix& v : voices) {
        for (std::size_t i = 0; i < v.timed.size(); ++i)
            timed[i] += v.timed[i];
        for (std::size_t i = 0; i < v.held.size() && i < held.size(); ++i)
            held[i] += v.held[i];
    }
    std::vector<VoiceMix>().swap(voices); // a long clip's voices are megabytes: gone before the mix

    // Fold the tails into the first period, add the held voices (cross-faded at the joint), clamp.
    if (p.loop)
        for (std::size_t i = n; i < timed.size(); ++i)
            timed[i % n] += timed[i]; // a tail past the end sounds at the next repeat
    for (std::size_t i = 0; i < n; ++i) {
        float m = timed[i];
        if (p.loop) {
            float h = held[i];
            if (i < fade) {
                const float w = static_cast<float>(i) / static_cast<float>(fade);
                h = h * w + held[n + i] * (1.0f - w);
            }
            m += h;
        }
        const float s = std::clamp(m * p.gain, -1.0f, 1.0f) * 32767.0f;
        result[i] = static_cast<std::int16_t>(s + (s < 0 ? -0.5f : 0.5f));
    }
    return result;
}

float noteFrequency(std::string_view name) {
    if (name.size() < 2) return -1;
    static constexpr int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    const char letter = static_cast<char>(name[0] | 0x20);
    if (letter < 'a' || letter > 'g') return -1;
    int semitone = kOffsets[letter - 'a'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b' && i + 1 < name.size()) {
        --semitone;
        ++i;
    }
    int octave = 0;
    const char* begin = name.data() + i;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(begin, end, octave);
    if (ec != std::errc() || ptr != end || octave < -1 || octave > 9) return -1;
    const int midi = (octave + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

float parseNotes(std::string_view text, std::vector<SynthNote>& out, std::string& error, float beat) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos >= text.size()) break;
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;

        std::string_view pitch = token;
        float beats = 1;
        if (std::size_t colon = token.find(':'); colon != std::string_view::npos) {
            pitch = token.substr(0, colon);
            const std::string_view len = token.substr(colon + 1);
            auto [ptr, ec] = std::from_chars(len.data(), len.data() + len.size(), beats);
            if (ec != std::errc() || ptr != len.data() + len.size() || !(beats > 0)) {
                error = "bad note length in \"" + std::string(token) + "\" (PITCH:BEATS, BEATS > 0)";
                return -1;
            }
        }
        if (pitch == "-" || pitch == "r" || pitch == "R") {
            beat += beats;
            continue;
        }
        if (static_cast<std::size_t>(std::count(pitch.begin(), pitch.end(), '+')) >= kMaxSynthChord) {
            error = "a chord of at most " + std::to_string(kMaxSynthChord) + " notes, not \"" +
                    std::string(token) + "\"";
            return -1;
        }
        std::size_t start = 0;
        while (start <= pitch.size()) {
            std::size_t plus = pitch.find('+', start);
            if (plus == std::string_view::npos) plus = pitch.size();
            const std::string_view one = pitch.substr(start, plus - start);
            float freq = 0;
            if (one != "x" && one != "X") {
                freq = noteFrequency(one);
                if (freq <= 0) {
                    error = "bad note \"" + std::string(one) + "\" in \"" + std::string(token) +
                            "\" (a name such as A4, C#3 or Eb5, x for a hit, - for a rest)";
                    return -1;
                }
            }
            out.push_back({beat, beats, freq, 1.0f});
            start = plus + 1;
        }
        beat += beats;
    }
    return beat;
}

} // namespace engine
