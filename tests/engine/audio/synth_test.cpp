// The synthesiser: clip lengths, envelope silence, sweep direction, seamless loops, note sequences
// and the low-pass. Checked on the samples themselves, the way a listener would notice a fault.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace engine;

namespace {

SynthVoice tone(Waveform wave, float freq, float gain = 0.5f) {
    SynthVoice v;
    v.wave = wave;
    v.freq = freq;
    v.gain = gain;
    return v;
}

SynthPatch patch(std::vector<SynthVoice> voices, float duration, bool loop = false) {
    SynthPatch p;
    p.voices = std::move(voices);
    p.duration = duration;
    p.loop = loop;
    return p;
}

int zeroCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

int maxStep(const std::vector<std::int16_t>& s) {
    int m = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

// The jump a listener hears where the loop wraps from its last sample to its first.
int seamJump(const std::vector<std::int16_t>& s) {
    return std::abs(s.front() - s.back());
}

std::size_t at(double seconds) {
    return static_cast<std::size_t>(seconds * kSynthSampleRate);
}

TEST(Synth, RendersTheRequestedLength) {
    struct Case {
        float duration;
        bool loop;
    };
    for (Case c : {Case{0.08f, false}, Case{0.5f, false}, Case{1.0f, true}, Case{0.3337f, true}}) {
        auto s = renderSynth(patch({tone(Waveform::Saw, 220)}, c.duration, c.loop));
        EXPECT_EQ(s.size(), static_cast<std::size_t>(std::llround(c.duration * kSynthSampleRate)))
            << c.duration << (c.loop ? " loop" : "");
    }
    // Without a duration the clip lasts as long as its voices and notes need.
    SynthVoice timed = tone(Waveform::Sine, 440);
    timed.start = 0.1f;
    timed.length = 0.25f;
    EXPECT_FLOAT_EQ(synthDuration(patch({timed}, 0)), 0.35f);
    SynthVoice melody = tone(Waveform::Square, 440);
    std::string error;
    ASSERT_GT(parseNotes("C4:1 E4:0.5", melody.notes, error), 0) << error;
    SynthPatch song = patch({melody}, 0);
    song.tempo = 120;
    EXPECT_FLOAT_EQ(synthDuration(song), 0.75f);
    song.loop = true; // loops round up to whole beats
    EXPECT_FLOAT_EQ(synthDuration(song), 1.0f);
    EXPECT_TRUE(renderSynth(patch({tone(Waveform::Sine, 440)}, 0)).empty());
}

// Clip files are checked when read; a patch built in code past the longest clip is cut at it
// instead of asking for gigabytes (a loop's tail once grew its buffer to wherever a note ended).
TEST(Synth, PatchesPastTheLongestClipAreCutThere) {
    SynthPatch p = patch({tone(Waveform::Square, 200)}, 1e9f, true);
    p.sampleRate = 1000; // a minute of sound at a rate that keeps the test quick
    EXPECT_EQ(synthFrames(p), 60'000u);
    p.duration = 0.5f;
    p.voices[0].notes = {{0, 1, 0, 1}, {1e6f, 1e30f, 0, 1}}; // a note a million beats on, forever long
    const auto s = renderSynth(p);
    EXPECT_EQ(s.size(), 500u);
    EXPECT_GT(peak(s, 0, s.size()), 1000);
}

TEST(Synth, IsSilentWhereTheEnvelopeSays) {
    // A pluck: 10 ms attack, 50 ms decay to a sustain of 0, starting 0.1 s in.
    SynthVoice v = tone(Waveform::Square, 660);
    v.attack = 0.01f;
    v.decay = 0.05f;
    v.sustain = 0;
    v.start = 0.1f;
    v.length = 0.3f;
    auto s = renderSynth(patch({v}, 0.5f));
    EXPECT_EQ(peak(s, 0, at(0.1)), 0) << "before the voice starts";
    EXPECT_GT(peak(s, at(0.1), at(0.16)), 8000) << "attack and decay";
    EXPECT_EQ(peak(s, at(0.161), s.size()), 0) << "after the decay to a sustain of 0";

    // Sustained: sound until the release, which ends exactly at the voice's end.
    v.sustain = 0.6f;
    v.release = 0.05f;
    s = renderSynth(patch({v}, 0.5f));
    EXPECT_GT(peak(s, at(0.3), at(0.35)), 8000) << "sustain";
    EXPECT_EQ(peak(s, at(0.4) + 1, s.size()), 0) << "after the release";
}

TEST(Synth, PitchSweepsTheRightWay) {
    struct Case {
        float from, to;
        SweepCurve curve;
    };
    for (Case c : {Case{200, 2000, SweepCurve::Exponential}, Case{2000, 200, SweepCurve::Exponential},
                   Case{300, 1200, SweepCurve::Linear}, Case{1200, 300, SweepCurve::Linear}}) {
        SynthVoice v = tone(Waveform::Sine, c.from);
        v.sweepTo = c.to;
        v.sweep = c.curve;
        auto s = renderSynth(patch({v}, 1.0f));
        const int first = zeroCrossings(s, 0, s.size() / 2);
        const int second = zeroCrossings(s, s.size() / 2, s.size());
        if (c.to > c.from)
            EXPECT_GT(second, first * 1.5) << c.from << " -> " << c.to;
        else
            EXPECT_LT(second * 1.5, first) << c.from << " -> " << c.to;
    }
    // An unswept tone crosses zero twice a cycle.
    auto s = renderSynth(patch({tone(Waveform::Sine, 500)}, 1.0f));
    EXPECT_NEAR(zeroCrossings(s, 0, s.size()), 1000, 3);
}

TEST(Synth, LoopsJoinWithoutAClick) {
    SynthVoice sine = tone(Waveform::Sine, 441.37f); // not a whole number of cycles in the clip
    SynthVoice rumble = tone(Waveform::Noise, 0, 0.6f);
    rumble.lowPass = 300;
    SynthVoice engine = tone(Waveform::Saw, 33.3f, 0.4f);
    engine.lowPass = 900;
    engine.tremoloRate = 16.7f;
    engine.tremoloDepth = 0.5f;
    SynthVoice wobble = tone(Waveform::Triangle, 300);
    wobble.vibratoRate = 5.3f;
    wobble.vibratoDepth = 0.5f;
    SynthVoice tail = tone(Waveform::Sine, 500); // a timed tone running past the end wraps round
    tail.start = 0.3f;
    tail.length = 0.4f;
    tail.sustain = 1;
    tail.release = 0;
    tail.attack = 0.05f;

    struct Case {
        const char* name;
        std::vector<SynthVoice> voices;
    };
    const Case cases[] = {{"sine", {sine}},
                          {"low-passed noise", {rumble}},
                          {"engine", {engine, rumble}},
                          {"vibrato", {wobble}},
                          {"tail past the end", {tail}}};
    for (const Case& c : cases) {
        auto s = renderSynth(patch(c.voices, 0.4567f, true));
        ASSERT_FALSE(s.empty());
        EXPECT_GT(peak(s, 0, s.size()), 1000) << c.name;
        EXPECT_LE(seamJump(s), maxStep(s) + 2) << c.name;
    }
    // The same tone cut without loop treatment clicks at the joint, which the check above catches.
    SynthVoice cut = sine;
    cut.attack = 0;
    cut.release = 0;
    auto raw = renderSynth(patch({cut}, 0.4567f));
    EXPECT_GT(seamJump(raw), 2 * maxStep(raw));
}

TEST(Synth, HeldLoopVoicesKeepTheirLevelAcrossTheJoint) {
    // The cross-fade must not dip: a held sine is the same strength at the start, middle and end.
    auto s = renderSynth(patch({tone(Waveform::Sine, 441.37f)}, 0.5f, true));
    const int start = peak(s, 0, at(0.012));
    const int middle = peak(s, at(0.25), at(0.262));
    const int end = peak(s, s.size() - at(0.012), s.size());
    EXPECT_NEAR(start, middle, middle * 0.05);
    EXPECT_NEAR(end, middle, middle * 0.05);
}

TEST(Synth, NotesParseAndPlayInTheirSlots) {
    EXPECT_FLOAT_EQ(noteFrequency("A4"), 440.0f);
    EXPECT_NEAR(noteFrequency("C4"), 261.63f, 0.01f);
    EXPECT_NEAR(noteFrequency("c#4"), noteFrequency("Db4"), 1e-3f);
    EXPECT_NEAR(noteFrequency("Bb3"), 233.08f, 0.01f);
    EXPECT_NEAR(noteFrequency("b3"), 246.94f, 0.01f);
    for (const char* bad : {"H4", "A", "A#", "C10", "4", ""})
        EXPECT_LT(noteFrequency(bad), 0) << bad;

    std::vector<SynthNote> notes;
    std::string error;
    EXPECT_FLOAT_EQ(parseNotes("A4:0.5 - C5+E5:2 x r:0.5", notes, error), 5.0f);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_FLOAT_EQ(notes[0].beats, 0.5f);
    EXPECT_FLOAT_EQ(notes[1].beat, 1.5f); // after the one-beat rest
    EXPECT_FLOAT_EQ(notes[2].beat, 1.5f); // chord
    EXPECT_FLOAT_EQ(notes[3].freq, 0.0f); // a hit at the voice's own pitch
    EXPECT_FLOAT_EQ(notes[3].beat, 3.5f);
    for (const char* bad : {"A4:x", "A4:0", "Q4", "C4+:1"}) {
        std::vector<SynthNote> out;
        error.clear();
        EXPECT_LT(parseNotes(bad, out, error), 0) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }

    // At 120 bpm: A4 for a beat, a rest, then A5. Silence in the rest, each note at its pitch.
    SynthVoice v = tone(Waveform::Sine, 440);
    v.attack = 0.005f;
    v.release = 0.02f;
    ASSERT_GT(parseNotes("A4 - A5", v.notes, error), 0);
    SynthPatch p = patch({v}, 0);
    p.tempo = 120;
    auto s = renderSynth(p);
    ASSERT_EQ(s.size(), at(1.5));
    EXPECT_EQ(peak(s, at(0.5), at(1.0)), 0);
    EXPECT_NEAR(zeroCrossings(s, at(0.05), at(0.45)), 0.4 * 880, 4);
    EXPECT_NEAR(zeroCrossings(s, at(1.05), at(1.45)), 0.4 * 1760, 4);
}

TEST(Synth, LowPassTakesTheEdgeOffABrightWave) {
    auto energy = [](const std::vector<std::int16_t>& s) {
        double e = 0;
        for (std::size_t i = 1; i < s.size(); ++i)
            e += std::pow(s[i] - s[i - 1], 2.0); // high-frequency weighted
        return e;
    };
    SynthVoice bright = tone(Waveform::Square, 2000);
    SynthVoice dull = bright;
    dull.lowPass = 400;
    const double open = energy(renderSynth(patch({bright}, 0.2f)));
    const double filtered = energy(renderSynth(patch({dull}, 0.2f)));
    EXPECT_LT(filtered * 20, open);
}

TEST(Synth, LayersAddAndTheMixClampsInsteadOfWrapping) {
    SynthVoice loud = tone(Waveform::Square, 100, 0.9f);
    loud.attack = 0;
    auto s = renderSynth(patch({loud, loud, loud}, 0.1f));
    int lowest = 0;
    for (auto v : s)
        lowest = std::min<int>(lowest, v);
    EXPECT_EQ(peak(s, 0, s.size()), 32767);
    EXPECT_EQ(lowest, -32767);
    // The same noise seed gives the same clip; another seed another one.
    SynthVoice n1 = tone(Waveform::Noise, 0);
    SynthVoice n2 = n1;
    n2.seed = 7;
    EXPECT_EQ(renderSynth(patch({n1}, 0.05f)), renderSynth(patch({n1}, 0.05f)));
    EXPECT_NE(renderSynth(patch({n1}, 0.05f)), renderSynth(patch({n2}, 0.05f)));
}

TEST(Synth, LongPatchesMixEveryVoiceOnceWhateverThreadRenderedIt) {
    // Music-length patches render their voices side by side; the mix must still be each voice once:
    // the sum of the voices rendered one by one, to within their roundings. Chords, a held loop
    // voice and short hits all take part.
    SynthVoice chords = tone(Waveform::Saw, 0, 0.08f);
    chords.lowPass = 1500;
    std::string error;
    parseNotes("C4+E4+G4:4 A3+C4+E4:4 F3+A3+C4:4 G3+B3+D4:4.5", chords.notes, error);
    SynthVoice bass = tone(Waveform::Square, 0, 0.1f);
    parseNotes("C2:2 A1:2 F1:2 G1:2 C2:2 A1:2 F1:2 G1:2", bass.notes, error);
    SynthVoice hum = tone(Waveform::Sine, 97.3f, 0.1f); // held for the whole loop
    SynthVoice hiss = tone(Waveform::Noise, 0, 0.05f);
    hiss.notes = {{0, 0.5f, 0, 1}, {1, 0.5f, 0, 1}, {2, 0.5f, 0, 1}};
    SynthPatch whole = patch({chords, bass, hum, hiss}, 0, true);
    whole.tempo = 120;
    ASSERT_GE(synthFrames(whole) * whole.voices.size(), 1'000'000u)
        << "long enough to be rendered in parallel";
    const auto mixed = renderSynth(whole);
    std::vector<int> sum(mixed.size(), 0);
    for (const SynthVoice& v : whole.voices) {
        SynthPatch one = whole;
        one.voices = {v};
        one.duration = synthDuration(whole); // the same loop length as the whole
        const auto alone = renderSynth(one);
        ASSERT_EQ(alone.size(), mixed.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            sum[i] += alone[i];
    }
    int worst = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i)
        worst = std::max(worst, std::abs(mixed[i] - sum[i]));
    EXPECT_LE(worst, 3);
    EXPECT_EQ(mixed, renderSynth(whole)) << "the same patch renders the same samples every time";
}

} // namespace
