// The "clip" asset kind: authored synthesiser definitions become clips, bad ones fail with the
// place and what was expected, and every sample clip we hand to content loads and sounds sane.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/json_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

// Definitions are read by the scene module's JSON reader, as the catalogue reads asset files;
// errors about them start "asset: at PATH: ".
std::unique_ptr<JsonDocument> parse(std::string_view text) {
    return parseJsonDocument(text, "asset");
}

std::shared_ptr<AudioClip> loadThroughCatalogue(const JsonDocument& doc, const JsonValue& definition) {
    registerAudioTypes();
    const AssetCatalogue::Loader* loader = AssetCatalogue::kind("clip");
    if (!loader) return nullptr;
    AssetCatalogue catalogue;
    JsonSource source(doc, definition, nullptr);
    return std::dynamic_pointer_cast<AudioClip>((*loader)(source, catalogue));
}

TEST(ClipAsset, BuildsAClipFromSynthParameters) {
    const auto click = parse(R"({ "kind": "clip", "name": "Click", "voices": [ { "wave": "square",
        "freq": 880, "sweepTo": 440, "attack": 0.002, "decay": 0.05, "sustain": 0, "release": 0.02, "gain": 0.4 } ],
        "duration": 0.08, "loop": false })");
    auto clip = loadThroughCatalogue(*click, click->root());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "Click");
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->samples().size(), 3528u);
    EXPECT_NEAR(clip->length(), 0.08f, 1e-6f);
    EXPECT_FALSE(clip->loopable);

    // Note names work for frequencies, "beats" sets the length at the tempo.
    const auto tune = parse(R"({ "tempo": 150, "beats": 8, "loop": true,
        "voices": [ { "wave": "triangle", "freq": "A3", "notes": ["A3 C4", "E4:2"], "repeat": 2 } ] })");
    SynthPatch p = AudioClip::readPatch(JsonSource(*tune, tune->root(), nullptr));
    EXPECT_FLOAT_EQ(p.duration, 3.2f);
    ASSERT_EQ(p.voices.size(), 1u);
    EXPECT_NEAR(p.voices[0].freq, 220.0f, 0.01f);
    ASSERT_EQ(p.voices[0].notes.size(), 6u);
    EXPECT_FLOAT_EQ(p.voices[0].notes[3].beat, 4.0f)
        << "the repeat starts after the four beats of the pattern";
}

TEST(ClipAsset, RendersInTheBackgroundAndOnDemandAlike) {
    // Many clips made at once: some are asked for while the background thread is still on the
    // queue, some after it has rendered them. Every one must come out exactly as a direct render.
    std::vector<SynthPatch> patches;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int i = 0; i < 24; ++i) {
        SynthVoice v;
        v.wave = i % 2 ? Waveform::Saw : Waveform::Sine;
        v.freq = 110.0f * static_cast<float>(1 + i % 5);
        v.sweepTo = v.freq * 1.5f;
        v.lowPass = 2000;
        SynthPatch p;
        p.voices = {v};
        p.duration = 0.3f + 0.05f * static_cast<float>(i % 4);
        p.loop = i % 3 == 0;
        patches.push_back(p);
        clips.push_back(AudioClip::synthesize("clip" + std::to_string(i), p));
        EXPECT_EQ(clips.back()->frames(), synthFrames(p)) << "the length is known before the render";
    }
    for (int i = 23; i >= 0; --i) // newest first: those the background has not reached yet
        EXPECT_EQ(clips[i]->samples(), renderSynth(patches[i])) << "clip " << i;

    // A stop cuts a render short; whatever was not reached is silence, never garbage.
    std::stop_source stop;
    stop.request_stop();
    const auto cut = renderSynth(patches[0], stop.get_token());
    EXPECT_EQ(cut.size(), synthFrames(patches[0]));
    EXPECT_TRUE(std::all_of(cut.begin(), cut.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(ClipAsset, BadDefinitionsNameThePlaceAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* where;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"duration": 1, "voices": [{"frequency": 440}]})",
         "asset: at voices[0].frequency:", "no field named"},
        {R"({"duration": 1, "voices": [{"wave": "sawtooth"}]})", "asset: at voices[0].wave:", "a wave"},
        {R"({"voices": [{"notes": "C4 D4:x"}]})", "asset: at voices[0].notes:", "bad note length"},
        {R"({"voices": [{"notes": ["C4", "H4"]}]})", "asset: at voices[0].notes[1]:", "bad note \"H4\""},
        {R"({"duration": 1, "voices": [{"attack": -0.1}]})", "asset: at voices[0].attack:", "at least 0"},
        {R"({"duration": 1, "voices": [{"freq": "loud"}]})", "asset: at voices[0].freq:", "note name"},
        {R"({"duration": 1, "voices": []})", "asset: at voices:", "non-empty \"voices\""},
        {R"({"voices": [{"wave": "sine"}]})", "asset: at the top level:", "\"duration\""},
        {R"({"duration": 1, "loop": "yes", "voices": [{}]})", "asset: at loop:", "a boolean"},
        {R"({"duration": 1, "volume": 1, "voices": [{}]})", "asset: at volume:", "no field named \"volume\""},
    };
    for (const Case& c : cases) {
        const auto def = parse(c.json);
        try {
            AudioClip::load(JsonSource(*def, def->root(), nullptr));
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const LoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
}

// A huge number used to reach the render thread, which died of bad_alloc or took 20 GB. Every number
// now has a range, and a definition past it is refused while it is read, naming the field.
TEST(ClipAsset, NumbersPastTheirRangeAreRefusedBeforeAnythingRenders) {
    struct Case {
        std::string json;
        const char* where;
        const char* expected;
    };
    std::string voices33 = R"({"duration": 1, "voices": [{})";
    for (int i = 1; i < 33; ++i)
        voices33 += ", {}";
    voices33 += "]}";
    const Case cases[] = {
        {R"({"duration": 1e9, "voices": [{}]})", "asset: at duration:", "at most 60 seconds"},
        {R"({"duration": 1e300, "voices": [{}]})", "asset: at duration:", "within the range of a float"},
        {R"({"beats": 1e5, "voices": [{}]})", "asset: at beats:", "at most 60 seconds"},
        {R"({"tempo": 0.001, "beats": 4, "voices": [{}]})", "asset: at tempo:", "from 1 to 2000"},
        {voices33, "asset: at voices:", "at most 32 voices"},
        {R"({"voices": [{"start": 1e9, "length": 1}]})", "asset: at voices[0].start:", "at most 60 seconds"},
        {R"({"voices": [{"start": 30, "length": 31}]})",
         "asset: at voices[0].length:", "ends within 60 seconds"},
        {R"({"duration": 1, "voices": [{"release": 1e30}]})", "asset: at voices[0].release:", "at most 60"},
        {R"({"duration": 1, "voices": [{"freq": 1e12}]})", "asset: at voices[0].freq:", "at most 24000 Hz"},
        {R"({"duration": 1, "voices": [{"lowPass": 1e38}]})",
         "asset: at voices[0].lowPass:", "at most 24000"},
        {R"({"duration": 1, "voices": [{"detune": -1e9}]})", "asset: at voices[0].detune:", "at least -4800"},
        {R"({"duration": 1, "voices": [{"gain": 1e20}]})", "asset: at voices[0].gain:", "at most 16"},
        {R"({"duration": 1, "voices": [{"notes": "C4:1e30"}]})", "asset: at voices[0].notes:", "within 60"},
        {R"({"voices": [{"notes": "C4", "repeat": 2147483647}]})",
         "asset: at voices[0].repeat:", "at most 4096"},
        {R"({"voices": [{"notes": "C4:8", "repeat": 100}]})", "asset: at voices[0].repeat:", "within 60"},
        {R"({"voices": [{"notes": "C4+E4+G4+C5+E5+G5+C6+E6+G6"}]})",
         "asset: at voices[0].notes:", "a chord of at most 8 notes"},
    };
    for (const Case& c : cases) {
        const auto def = parse(c.json);
        try {
            AudioClip::readPatch(JsonSource(*def, def->root(), nullptr));
            ADD_FAILURE() << "read: " << c.json;
        } catch (const LoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.where), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }

    // The limits themselves are fine: a minute of sound, 32 voices, 8-note chords.
    const auto longest = parse(R"({"duration": 60, "voices": [{"start": 59, "length": 1, "release": 60}]})");
    EXPECT_EQ(synthFrames(AudioClip::readPatch(JsonSource(*longest, longest->root(), nullptr))), 60u * 44100);
    const auto tune =
        parse(R"({"tempo": 120, "voices": [{"notes": "C4+E4+G4+C5+E5+G5+C6+E6:2", "repeat": 60}]})");
    EXPECT_FLOAT_EQ(synthDuration(AudioClip::readPatch(JsonSource(*tune, tune->root(), nullptr))), 60.0f);
}

// The clips we offer content (asset files as content/assets holds them): each loads, sounds,
// barely touches full scale, and either ends in silence (effects) or joins seamlessly (loops).
TEST(ClipAsset, SampleClipsLoadAndSoundSane) {
    const std::filesystem::path dir = std::filesystem::path(MOTOCITY_TEST_DATA_DIR) / "clips";
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        const auto file = readJsonDocument(entry.path(), entry.path().filename().string());
        const JsonValue* assets = file->root().find("assets");
        ASSERT_TRUE(assets) << entry.path();
        for (const JsonValue& def : *assets) {
            ++clips;
            const JsonValue* nameNode = def.find("name");
            const std::string name = nameNode ? std::string(nameNode->string()) : "?";
            std::shared_ptr<AudioClip> clip;
            try {
                clip = loadThroughCatalogue(*file, def);
            } catch (const LoadError& e) {
                ADD_FAILURE() << name << ": " << e.what();
                continue;
            }
            ASSERT_TRUE(clip) << name;
            const auto& s = clip->samples();
            ASSERT_GT(s.size(), 1000u) << name;
            int peak = 0, step = 0;
            std::size_t clipped = 0;
            for (std::size_t i = 0; i < s.size(); ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(s[i])));
                if (std::abs(static_cast<int>(s[i])) >= 32767) ++clipped;
                if (i) step = std::max(step, std::abs(s[i] - s[i - 1]));
            }
            EXPECT_GT(peak, 6000) << name << " is too quiet";
            EXPECT_LT(clipped, s.size() / 1000) << name << " clips";
            if (clip->loopable) {
                EXPECT_LE(std::abs(s.front() - s.back()), step + 2) << name << " clicks where it loops";
            } else {
                EXPECT_LT(std::abs(static_cast<int>(s.back())), 300) << name << " does not end in silence";
            }
        }
    }
    EXPECT_GE(clips, 17);
}

} // namespace
