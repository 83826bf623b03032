// Audio clips and the "clip" asset kind. A clip definition in content/assets describes the sound by
// synthesiser parameters; the catalogue reads them at load and the clip renders in the background:
//
//   { "kind": "clip", "name": "Click", "duration": 0.08, "loop": false, "gain": 1,
//     "voices": [ { "wave": "square", "freq": 880, "sweepTo": 440, "attack": 0.002, "decay": 0.05,
//                   "sustain": 0, "release": 0.02, "gain": 0.4 } ] }
//
// Clip settings: duration (s) or beats (at tempo), tempo (bpm, default 120), loop, gain, voices.
// Voice settings: wave (sine|square|saw|triangle|noise), freq and sweepTo (Hz or a note name such as
// "A4"), sweep (linear|exponential), attack, decay, sustain, release, gain, vibratoRate, vibratoDepth
// (semitones), tremoloRate, tremoloDepth, lowPass (Hz), duty, detune (cents), start, length (s), seed,
// notes ("C4:1 E4:0.5 G4+C5:2 -:1 x", or an array of such strings, one a bar) and repeat (times).
// Limits (synth.h): a clip and every voice in it end within a minute; at most 32 voices, 4096 notes
// a voice and 8 in a chord; frequencies up to 24 kHz, levels 0..1, gains up to 16.
#include "engine/audio/audio_clip.h"

#include "engine/audio/clip_cache.h"
#include "engine/core/field_source.h"
#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/threads.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <thread>

namespace engine {
namespace {

std::atomic<bool> s_renderAhead{true};

// Every number of a clip has a range: the render thread allocates by them, and one typo (a
// duration of 1e9) must be a content error naming the field, not a crash or gigabytes of memory.
struct Range {
    float min, max;
    const char* unit;
};
constexpr Range kSeconds{0, kMaxSynthSeconds, " seconds"};
constexpr Range kHertz{0, kMaxSynthFrequency, " Hz"};
constexpr Range kLevel{0, 1, ""};
constexpr Range kGain{0, 16, ""};
constexpr Range kSemitones{-48, 48, " semitones"};
constexpr Range kCents{-4800, 4800, " cents"};

std::string endsInTime(const char* what) {
    return std::string(what) + " within " + format::defaultFloat(kMaxSynthSeconds) +
           " seconds of the clip's start";
}

void readIn(const FieldSource& def, std::string_view name, float& out, const Range& r) {
    auto m = def.member(name);
    if (!m || m->kind() == FieldSource::Kind::Null) return;
    readField(out, *m);
    if (!(out >= r.min && out <= r.max))
        m->fail("a number of at least " + format::defaultFloat(r.min) + " and at most " +
                format::defaultFloat(r.max) + r.unit);
}

// A frequency in Hz, or a note name.
void readFrequency(const FieldSource& def, std::string_view name, float& out) {
    auto m = def.member(name);
    if (!m || m->kind() == FieldSource::Kind::Null) return;
    if (m->kind() == FieldSource::Kind::String) {
        out = noteFrequency(m->asString());
        if (out <= 0) m->fail("a frequency in Hz or a note name such as \"A4\", \"C#3\" or \"Eb5\"");
        return;
    }
    readField(out, *m);
    if (!(out >= 0 && out <= kMaxSynthFrequency))
        m->fail("a frequency of at least 0 Hz and at most " + format::defaultFloat(kMaxSynthFrequency) +
                " Hz");
}

Waveform readWave(const FieldSource& s) {
    const std::string text = s.kind() == FieldSource::Kind::String ? s.asString() : std::string();
    if (text == "sine") return Waveform::Sine;
    if (text == "square") return Waveform::Square;
    if (text == "saw") return Waveform::Saw;
    if (text == "triangle") return Waveform::Triangle;
    if (text == "noise") return Waveform::Noise;
    s.fail("a wave: \"sine\", \"square\", \"saw\", \"triangle\" or \"noise\"");
}

void readNotes(const FieldSource& s, SynthVoice& voice, int repeat, const FieldSource* repeatField,
               double secondsPerBeat) {
    std::vector<std::string> bars;
    std::vector<std::unique_ptr<FieldSource>> places; // for errors, one per bar
    if (s.kind() == FieldSource::Kind::String) {
        bars.push_back(s.asString());
    } else if (s.kind() == FieldSource::Kind::Array) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            auto e = s.element(i);
            if (e->kind() != FieldSource::Kind::String) e->fail("a string of notes such as \"C4:1 E4 G4:2\"");
            bars.push_back(e->asString());
            places.push_back(std::move(e));
        }
    } else {
        s.fail("notes: a string such as \"C4:1 E4 G4:2\" or an array of them");
    }
    std::vector<SynthNote> once;
    float beat = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        std::string error;
        beat = parseNotes(bars[i], once, error, beat);
        if (beat < 0) (places.empty() ? s : *places[i]).fail(error);
        if (once.size() > kMaxSynthNotes) s.fail("at most " + std::to_string(kMaxSynthNotes) + " notes");
    }
    // The voice ends, repeats included, within the longest clip.
    if (!(voice.start + beat * secondsPerBeat <= kMaxSynthSeconds)) s.fail(endsInTime("notes that end"));
    if (once.size() * static_cast<std::size_t>(repeat) > kMaxSynthNotes ||
        !(voice.start + static_cast<double>(beat) * repeat * secondsPerBeat <= kMaxSynthSeconds))
        (repeatField ? *repeatField : s)
            .fail(endsInTime("a repeat count whose notes end") + " and number at most " +
                  std::to_string(kMaxSynthNotes));
    for (int r = 0; r < repeat; ++r)
        for (SynthNote n : once) {
            n.beat += beat * static_cast<float>(r);
            voice.notes.push_back(n);
        }
}

SynthVoice readVoice(const FieldSource& def, double secondsPerBeat) {
    requireKnownMembers(def, "voice",
                        {"wave",         "freq",    "sweepTo", "sweep",       "attack",       "decay",
                         "sustain",      "release", "gain",    "vibratoRate", "vibratoDepth", "tremoloRate",
                         "tremoloDepth", "lowPass", "duty",    "detune",      "start",        "length",
                         "seed",         "notes",   "repeat"});
    SynthVoice v;
    if (auto w = def.member("wave")) v.wave = readWave(*w);
    readFrequency(def, "freq", v.freq);
    readFrequency(def, "sweepTo", v.sweepTo);
    if (auto s = def.member("sweep")) {
        const std::string text = s->kind() == FieldSource::Kind::String ? s->asString() : std::string();
        if (text == "linear")
            v.sweep = SweepCurve::Linear;
        else if (text == "exponential")
            v.sweep = SweepCurve::Exponential;
        else
            s->fail("a sweep curve: \"linear\" or \"exponential\"");
    }
    readIn(def, "attack", v.attack, kSeconds);
    readIn(def, "decay", v.decay, kSeconds);
    readIn(def, "sustain", v.sustain, kLevel);
    readIn(def, "release", v.release, kSeconds);
    readIn(def, "gain", v.gain, kGain);
    readIn(def, "vibratoRate", v.vibratoRate, kHertz);
    readIn(def, "vibratoDepth", v.vibratoDepth, kSemitones);
    readIn(def, "tremoloRate", v.tremoloRate, kHertz);
    readIn(def, "tremoloDepth", v.tremoloDepth, kLevel);
    readIn(def, "lowPass", v.lowPass, kHertz);
    readIn(def, "duty", v.duty, kLevel);
    readIn(def, "detune", v.detune, kCents);
    readIn(def, "start", v.start, kSeconds);
    readIn(def, "length", v.length, kSeconds);
    if (v.start + v.length > kMaxSynthSeconds)
        def.member(def.member("length") ? "length" : "start")->fail(endsInTime("a voice that ends"));
    int seed = 1;
    if (readMember(def, "seed", seed)) v.seed = static_cast<std::uint32_t>(seed);
    int repeat = 1;
    auto r = def.member("repeat");
    if (r) {
        readField(repeat, *r);
        if (repeat < 1 || static_cast<std::size_t>(repeat) > kMaxSynthNotes)
            r->fail("a repeat count of at least 1 and at most " + std::to_string(kMaxSynthNotes));
    }
    if (auto n = def.member("notes")) readNotes(*n, v, repeat, r.get(), secondsPerBeat);
    return v;
}

} // namespace

// The background thread that renders clips ahead of their first use, longest first.
// It runs while there is work (a batch of clips loaded together) and ends when the queue is empty;
// at exit it is stopped, mid-render if need be, and joined.
class ClipRenderer {
public:
    static ClipRenderer& get() {
        static ClipRenderer renderer;
        return renderer;
    }

    void add(const std::shared_ptr<const AudioClip>& clip) {
        std::lock_guard lock(m_mutex);
        // Longest first: music is what a starting scene would wait for, while a short effect
        // renders in a millisecond if it is played before the thread gets to it.
        auto at = std::find_if(m_queue.begin(), m_queue.end(),
                               [&](const Queued& q) { return q.frames < clip->frames(); });
        m_queue.insert(at, {clip, clip->frames()});
        if (m_running) return;
        if (m_thread.joinable()) m_thread.join(); // the last batch's thread, done or just ending
        m_running = true;
        m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }

private:
    void run(const std::stop_token& stop) {
        for (;;) {
            std::shared_ptr<const AudioClip> clip;
            {
                std::lock_guard lock(m_mutex);
                if (m_queue.empty() || stop.stop_requested()) {
                    m_running = false;
                    return;
                }
                clip = m_queue.front().clip.lock(); // a clip already freed needs no render
                m_queue.pop_front();
            }
            if (clip) clip->render(stop);
        }
    }

    struct Queued {
        std::weak_ptr<const AudioClip> clip;
        std::size_t frames;
    };
    std::mutex m_mutex;
    std::deque<Queued> m_queue;
    bool m_running = false;
    std::jthread m_thread; // declared last: stopped and joined before the queue goes
};

AudioClip::AudioClip(std::string clipName, std::vector<std::int16_t> clipSamples, int rate)
    : sampleRate(rate), m_frames(clipSamples.size()), m_samples(std::move(clipSamples)) {
    name = std::move(clipName);
}

std::shared_ptr<AudioClip> AudioClip::synthesize(std::string clipName, const SynthPatch& patch) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->sampleRate = patch.sampleRate > 0 ? patch.sampleRate : kSynthSampleRate;
    clip->loopable = patch.loop;
    clip->m_patch = std::make_shared<const SynthPatch>(patch);
    clip->m_frames = synthFrames(patch);
    // Without threads a clip renders when it is first played (or comes from the cache beside the
    // save), so a scene load never waits for sounds it may not play.
    if (kThreadsAvailable && s_renderAhead.load(std::memory_order_relaxed)) ClipRenderer::get().add(clip);
    return clip;
}

void AudioClip::setRenderAhead(bool on) {
    s_renderAhead.store(on, std::memory_order_relaxed);
}

bool AudioClip::render(const std::stop_token& stop) const {
    if (!m_patch || m_ready.load(std::memory_order_acquire)) return true;
    std::lock_guard lock(m_renderMutex); // a render in progress on the other thread finishes first
    if (m_ready.load(std::memory_order_relaxed)) return true;
    std::vector<std::int16_t> rendered;
    if (!clip_cache::load(*m_patch, rendered)) {
        rendered = renderSynth(*m_patch, stop);
        if (stop.stop_requested()) return false; // cut short: the next caller renders it whole
        clip_cache::store(*m_patch, rendered);
    }
    m_samples = std::move(rendered);
    m_ready.store(true, std::memory_order_release);
    return true;
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    render({});
    return m_samples;
}

SynthPatch AudioClip::readPatch(const FieldSource& def) {
    requireKnownMembers(def, "clip", {"duration", "beats", "tempo", "loop", "gain", "voices"});
    SynthPatch p;
    readIn(def, "duration", p.duration, kSeconds);
    if (auto t = def.member("tempo"); t && t->kind() != FieldSource::Kind::Null) {
        readField(p.tempo, *t);
        if (!(p.tempo == 0 || (p.tempo >= 1 && p.tempo <= 2000)))
            t->fail("a tempo from 1 to 2000 beats a minute (or 0 for 120)");
    }
    if (p.tempo <= 0) p.tempo = 120;
    float beats = 0;
    readIn(def, "beats", beats, {0, 1e6f, " beats"});
    if (beats > 0 && p.duration <= 0) {
        p.duration = beats * 60.0f / p.tempo;
        if (p.duration > kMaxSynthSeconds)
            def.member("beats")->fail("beats that last at most " + format::defaultFloat(kMaxSynthSeconds) +
                                      " seconds");
    }
    readMember(def, "loop", p.loop);
    readIn(def, "gain", p.gain, kGain);
    auto voices = def.member("voices");
    if (!voices || voices->kind() != FieldSource::Kind::Array || voices->size() == 0)
        (voices ? *voices : def).fail("a clip with a non-empty \"voices\" array");
    if (voices->size() > kMaxSynthVoices)
        voices->fail("a clip of at most " + std::to_string(kMaxSynthVoices) + " voices");
    for (std::size_t i = 0; i < voices->size(); ++i)
        p.voices.push_back(readVoice(*voices->element(i), 60.0 / p.tempo));
    if (synthDuration(p) <= 0) def.fail("a clip with a \"duration\" (or voices with notes or a length)");
    // A loop rounds its notes up to whole beats, which may carry it past the longest clip.
    if (synthDuration(p) > kMaxSynthSeconds)
        def.fail("a clip of at most " + format::defaultFloat(kMaxSynthSeconds) + " seconds");
    return p;
}

std::shared_ptr<AudioClip> AudioClip::load(const FieldSource& def) {
    std::string clipName;
    if (auto n = def.member("name"); n && n->kind() == FieldSource::Kind::String) clipName = n->asString();
    return synthesize(std::move(clipName), readPatch(def));
}

} // namespace engine
