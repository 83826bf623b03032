// The sound synthesiser: every clip the game plays (clicks, horn, jingles, engine loops, music) is
// rendered here from a handful of parameters at load time, so the project ships no recordings.
// Pure C++ with no audio device: it only turns parameters into mono 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Every clip we synthesise runs at this rate; the mixer resamples for pitch.
inline constexpr int kSynthSampleRate = 44100;

/// What one clip may ask of the synthesiser. Each voice renders into a buffer of the clip's length,
/// so these bound a clip's memory (32 voices of a minute are about 340 MB at worst, a real tune a
/// few MB) and its render time; clip definitions that ask for more are refused when read.
inline constexpr float kMaxSynthSeconds = 60;
inline constexpr std::size_t kMaxSynthVoices = 32;
inline constexpr std::size_t kMaxSynthNotes = 4096; ///< per voice, repeats included
inline constexpr std::size_t kMaxSynthChord = 8;    ///< notes sounding together in one voice
inline constexpr float kMaxSynthFrequency = 24000;  ///< Hz: above hearing, and above half the rate

enum class Waveform { Sine, Square, Saw, Triangle, Noise };
enum class SweepCurve { Linear, Exponential };

/// One note of a sequence, timed in beats of the patch's tempo.
struct SynthNote {
    float beat = 0;  ///< start, in beats from the voice's start
    float beats = 1; ///< length of the note's slot (its envelope ends with it)
    float freq = 0;  ///< Hz; 0 plays the voice's own frequency (drum hits)
    float gain = 1;
};

/// One oscillator with its envelope and modulation. A voice sounds once over [start, start + length),
/// or, when it has notes, once per note.
struct SynthVoice {
    Waveform wave = Waveform::Sine;
    float freq = 440;  ///< Hz at the start
    float sweepTo = 0; ///< Hz at the end (0: no sweep); for notes the same ratio applies to each note
    SweepCurve sweep = SweepCurve::Exponential;
    float attack = 0.002f; ///< seconds, linear rise
    float decay = 0;       ///< seconds, fall to the sustain level
    float sustain = 1;     ///< level 0..1
    float release = 0.01f; ///< seconds, fall to silence at the end of the tone
    float gain = 0.5f;
    float vibratoRate = 0;  ///< Hz
    float vibratoDepth = 0; ///< semitones
    float tremoloRate = 0;  ///< Hz
    float tremoloDepth = 0; ///< 0..1 of the amplitude
    float lowPass = 0;      ///< cut-off in Hz (12 dB per octave), 0: off
    float duty = 0.5f;      ///< square wave pulse width
    float detune = 0;       ///< cents
    float start = 0;        ///< seconds from the clip's start
    float length = 0;       ///< seconds; 0: to the end of the clip
    std::uint32_t seed = 1; ///< noise generator seed
    std::vector<SynthNote> notes;
};

/// A whole clip: voices mixed, then scaled by `gain` and clamped to 16 bits.
struct SynthPatch {
    std::vector<SynthVoice> voices;
    float duration = 0; ///< seconds; 0: as long as the voices and notes need
    float tempo = 120;  ///< beats per minute for notes
    /// A loop must join without a click: voices that span the whole loop are held (no envelope) at
    /// frequencies rounded to whole cycles, the joint is cross-faded, and tails past the end wrap round.
    bool loop = false;
    float gain = 1;
    int sampleRate = kSynthSampleRate;
};

/// The clip's length in seconds: `duration`, or the end of the last tone or note (whole beats for loops).
float synthDuration(const SynthPatch& patch);

/// How many samples the patch renders to: round(synthDuration × sampleRate), never more than
/// kMaxSynthSeconds of them (a patch built in code past that is cut, never an allocation failure).
std::size_t synthFrames(const SynthPatch& patch);

/// Renders the patch to mono 16-bit samples, synthFrames of them. A stop requested through `stop`
/// ends the render early with silence where it had not got to.
std::vector<std::int16_t> renderSynth(const SynthPatch& patch, const std::stop_token& stop = {});

/// "A4" → 440, "C#3", "Eb5", "c4"; a negative result for text that is not a note name.
float noteFrequency(std::string_view name);

/// Parses a note sequence: space-separated tokens PITCH[:BEATS], where PITCH is a note name, several
/// joined by '+' for a chord, "x" for a hit at the voice's own frequency, or "-" for a rest; BEATS
/// defaults to 1; a chord has at most kMaxSynthChord notes. Appends to `out` starting at `beat`;
/// returns the beat after the last token, or a negative value with `error` set.
float parseNotes(std::string_view text, std::vector<SynthNote>& out, std::string& error, float beat = 0);

} // namespace engine
