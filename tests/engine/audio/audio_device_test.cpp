// The audio system on OpenAL Soft's loopback mixer: what a playing, stopped, paused or pitched
// source really mixes, the listener's volume, pause and position, one-shots, the WAV output, and
// the fallback when the named sound device does not exist.
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Steps a world in fixed frames of a 60th of a second and judges the audio system by the samples
// it mixed, the play position of its sources and the WAV bytes it wrote. The fixture builds a
// headless system, `speaker` adds a silent source, the test starts or changes it, and `frames`
// runs the world and measures the last frame. The listener's volume and pause are static, so the
// fixture resets them around its tests. The later tests build their own world or writer, because
// they need another device name or have to close the file before they read it.
constexpr double kFrame = 1.0 / 60.0;

// With no attack or release the tone stands at its full level from the first sample to the last,
// so a peak measured in any frame can be compared with another. `loop` goes into the patch only;
// tests that need repeating playback also set the source's own `loop`.
std::shared_ptr<AudioClip> toneClip(float seconds, float freq = 440, bool loop = false) {
    SynthVoice v;
    v.wave = Waveform::Sine;
    v.freq = freq;
    v.gain = 0.8f;
    v.attack = 0;
    v.release = 0;
    SynthPatch p;
    p.voices = {v};
    p.duration = seconds;
    p.loop = loop;
    return AudioClip::synthesize("Tone", p);
}

// Peak magnitudes, not averages: `both` is the louder ear, so it is 0 only when the two channels
// are fully silent.
struct Levels {
    int left = 0, right = 0;
    int both() const { return std::max(left, right); }
};

Levels levels(std::span<const std::int16_t> mix) {
    Levels l;
    // The mix is interleaved, left sample first, so the step is two and a leftover odd sample is
    // ignored. Widening to int lets -32768 become 32768, which 16 bits could not hold.
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
        l.left = std::max(l.left, std::abs(static_cast<int>(mix[i])));
        l.right = std::max(l.right, std::abs(static_cast<int>(mix[i + 1])));
    }
    return l;
}

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioTypes();
        log::setQuiet(true);
        // These are statics that outlive a fixture, so they are set here as well as in TearDown; a
        // test that ends early while paused cannot silence the next one.
        AudioListener::volume = 1;
        AudioListener::pause = false;
        AudioOptions options;
        options.headless = true;
        // Read here rather than in the constructor, so a derived fixture can still change
        // `maxVoices` in its own constructor, which runs before SetUp.
        options.maxVoices = maxVoices;
        audio = world.addSystem(std::make_unique<AudioSystem>(options));
        ASSERT_TRUE(audio->hasDevice());
        ASSERT_TRUE(audio->mixesItself());
    }
    void TearDown() override {
        AudioListener::volume = 1;
        AudioListener::pause = false;
    }
    AudioSource* speaker(std::shared_ptr<AudioClip> clip, Vec3 position = {}) {
        SceneObject* o = world.createObject("Speaker");
        o->setPosition(position);
        auto* s = o->addComponent<AudioSource>();
        // Keeps the source quiet until the test calls play(), so play positions count from a known
        // frame.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }
    // Runs `n` frames and returns the loudness of the last one.
    Levels frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(kFrame);
        // The last mix covers one frame only. Callers run two or three frames after a change, so
        // what they measure lies clear of the frame in which the change took effect.
        return levels(audio->lastMix());
    }

    int maxVoices = 64;
    World world;
    // Not owned: the world holds the system and destroys it.
    AudioSystem* audio = nullptr;
};

TEST_F(LoopbackTest, APlayingSourceIsHeardAndStopOrPauseSilenceIt) {
    EXPECT_EQ(frames(2).both(), 0) << "nothing plays yet";
    EXPECT_EQ(audio->lastMix().size(), 2u * 735) << "one frame of stereo at 44.1 kHz";
    AudioSource* s = speaker(toneClip(2.0f, 440, true));
    s->loop = true;
    s->play();
    // The baseline for the volume check below. One frame holds 440 / 60, about 7.3 periods of the
    // tone, so its peak doesn't depend on where in the wave the frame begins.
    const int full = frames(2).both();
    EXPECT_GT(full, 10000);
    EXPECT_NEAR(s->time(), 2 * kFrame, 0.002);

    s->pause();
    // Taken before another frame runs. The tolerance of 1e-4 s below is far smaller than a frame's
    // 0.0167 s, so even one frame of progress while paused would fail.
    const float heldAt = s->time();
    EXPECT_EQ(frames(2).both(), 0);
    EXPECT_NEAR(s->time(), heldAt, 1e-4);
    s->unPause();
    EXPECT_GT(frames(2).both(), 10000);
    EXPECT_NEAR(s->time(), heldAt + 2 * kFrame, 0.002) << "resumes where it paused";

    s->stop();
    EXPECT_EQ(frames(2).both(), 0);
    EXPECT_FALSE(s->isPlaying());

    s->volume = 0.25f;
    s->play();
    EXPECT_NEAR(frames(2).both(), 0.25 * full, 0.02 * full) << "volume scales the level";
    s->mute = true;
    EXPECT_EQ(frames(2).both(), 0);
}

TEST_F(LoopbackTest, ListenerVolumeAndPauseAreGlobal) {
    AudioSource* a = speaker(toneClip(1.0f, 440, true));
    AudioSource* b = speaker(toneClip(1.0f, 660, true));
    a->loop = b->loop = true;
    a->play();
    b->play();
    EXPECT_GT(frames(2).both(), 10000);
    AudioListener::volume = 0;
    EXPECT_EQ(frames(2).both(), 0);
    AudioListener::volume = 1;
    EXPECT_GT(frames(2).both(), 10000);

    // Both sources have kept running through the muted frames, so the position is read again just
    // before the pause.
    const float at = a->time();
    AudioListener::pause = true;
    EXPECT_EQ(frames(2).both(), 0);
    EXPECT_TRUE(a->isPlaying()) << "held, not stopped";
    EXPECT_NEAR(a->time(), at, 1e-4);
    // A source started during the pause waits for it too.
    AudioSource* c = speaker(toneClip(1.0f, 880));
    c->play();
    EXPECT_EQ(frames(2).both(), 0);
    EXPECT_TRUE(c->isPlaying());
    AudioListener::pause = false;
    EXPECT_GT(frames(2).both(), 10000);
    EXPECT_NEAR(a->time(), at + 2 * kFrame, 0.002);
    // Two frames and not four: the frames run during the pause must not count towards the position
    // of a source started in it.
    EXPECT_NEAR(c->time(), 2 * kFrame, 0.002);
}

TEST_F(LoopbackTest, PitchChangesHowLongAClipPlays) {
    struct Case {
        float pitch;
        double seconds;
    };
    // Expected length is clip length divided by pitch: 0.5 s at pitch 2 lasts 0.25 s, or 15
    // frames, and at pitch 0.5 it lasts 1 s, or 60 frames.
    for (Case c : {Case{1, 0.5}, Case{2, 0.25}, Case{0.5, 1.0}}) {
        AudioSource* s = speaker(toneClip(0.5f));
        s->pitch = c.pitch;
        s->play();
        int n = 0;
        // The cap of 200 frames, over 3 s, turns a source that never ends into a failed check
        // instead of a hang.
        while (s->isPlaying() && n < 200) {
            world.runFrame(kFrame);
            ++n;
        }
        EXPECT_NEAR(n * kFrame, c.seconds, 2.5 * kFrame) << "pitch " << c.pitch;
        // A clip that runs out leaves the position back at the start, not at its end.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        world.destroy(&s->object());
    }
}

TEST_F(LoopbackTest, TimeSetBeforePlayAndSeeksWhilePlaying) {
    AudioSource* s = speaker(toneClip(2.0f));
    s->setTime(1.5f);
    s->play();
    frames(3);
    EXPECT_NEAR(s->time(), 1.5 + 3 * kFrame, 0.002);
    s->setTime(0.25f);
    frames(1);
    EXPECT_NEAR(s->time(), 0.25 + kFrame, 0.002);
    // Only 0.01 s of the 2 s clip is left, less than one frame, so three frames surely pass the
    // end.
    s->setTime(1.99f);
    frames(3);
    EXPECT_FALSE(s->isPlaying()) << "ran off the end";
}

TEST_F(LoopbackTest, ThreeDSourcesPanAndFadeWithDistance) {
    SceneObject* ears = world.createObject("Camera");
    ears->addComponent<AudioListener>();
    ears->setPosition({0, 0, 0}); // looking along +Z, +X on the right

    AudioSource* right = speaker(toneClip(1.0f, 440, true), {5, 0, 0});
    right->spatialBlend = 1;
    right->loop = true;
    right->play();
    Levels l = frames(3);
    EXPECT_GT(l.right, l.left * 2) << "a source on the right is heard on the right";
    right->object().setPosition({-5, 0, 0});
    l = frames(3);
    EXPECT_GT(l.left, l.right * 2) << "and on the left when moved there";

    // Turning the listener round swaps the sides.
    ears->setEulerAngles({0, 180, 0});
    l = frames(3);
    EXPECT_GT(l.right, l.left * 2);
    // Back to facing +Z, so that the distances below lie straight ahead and neither ear is
    // favoured.
    ears->setEulerAngles({0, 0, 0});

    right->object().setPosition({0, 0, 2});
    const int near = frames(3).both();
    right->object().setPosition({0, 0, 40});
    const int far = frames(3).both();
    EXPECT_LT(far * 5, near) << "roll-off with distance";
    // The source stays at 40 m but now fades only as far as it would at 4 m, hence much louder
    // than `far`.
    right->maxDistance = 4; // no roll-off beyond maxDistance
    const int clamped = frames(3).both();
    EXPECT_GT(clamped, far * 3);

    right->spatialBlend = 0; // 2-D: the same everywhere, in both ears
    l = frames(3);
    EXPECT_GT(l.both(), 10000);
    EXPECT_NEAR(l.left, l.right, l.both() * 0.05);
}

TEST_F(LoopbackTest, OneShotsPlayOverTheClipAndStopWithTheSource) {
    AudioSource* s = speaker(nullptr);
    // The second argument scales the shot's volume, which is why the threshold is half the usual
    // 10000.
    s->playOneShot(toneClip(0.2f, 1000), 0.5f);
    EXPECT_FALSE(s->isPlaying()) << "a one-shot is not the source's clip";
    EXPECT_GT(frames(2).both(), 5000);
    // 0.2 s is 12 frames; with the two already run this makes 14, so the measured frame lies
    // wholly after the end.
    EXPECT_EQ(frames(12).both(), 0) << "over after its 0.2 s";
    s->playOneShot(toneClip(1.0f, 1000));
    s->playOneShot(toneClip(1.0f, 1500));
    EXPECT_GT(frames(2).both(), 10000);
    s->stop();
    EXPECT_EQ(frames(2).both(), 0);
    // A destroyed source takes its one-shots with it.
    s->playOneShot(toneClip(1.0f, 1000));
    frames(1);
    world.destroy(&s->object());
    EXPECT_EQ(frames(3).both(), 0);
}

TEST_F(LoopbackTest, SourcesFollowTheirObjectsLifecycle) {
    AudioSource* s = speaker(toneClip(1.0f, 440, true));
    s->loop = true;
    s->playOnAwake = true;
    // `speaker` built the source with `playOnAwake` off; switching the object off and on activates
    // it again with the flag set.
    s->object().setActive(false);
    s->object().setActive(true);
    EXPECT_GT(frames(2).both(), 10000) << "plays on awake";
    s->object().setActive(false);
    EXPECT_EQ(frames(2).both(), 0) << "deactivation stops it";
    s->object().setActive(true);
    EXPECT_GT(frames(2).both(), 10000);
    world.destroy(&s->object());
    EXPECT_EQ(frames(2).both(), 0);
    // Many sources come and go (engine sounds do) without running out of mixer voices.
    for (int round = 0; round < 3; ++round) {
        std::vector<AudioSource*> batch;
        for (int i = 0; i < 100; ++i)
            batch.push_back(speaker(toneClip(0.1f)));
        frames(1);
        for (AudioSource* b : batch)
            world.destroy(&b->object());
        frames(1);
    }
    AudioSource* last = speaker(toneClip(1.0f));
    last->play();
    EXPECT_GT(frames(2).both(), 10000);
}

// A mixer of one voice: the source loudest at the listener is heard, the others keep time.
class OneVoiceTest : public LoopbackTest {
protected:
    // Takes effect because the constructor runs before SetUp copies `maxVoices` into the options.
    OneVoiceTest() { maxVoices = 1; }
};

TEST_F(OneVoiceTest, TheMostAudibleSourceHasTheVoiceAndTheRestKeepTime) {
    // Drops what setting up logged, so the check at the end sees only lines from this contest for
    // the voice.
    log::clear();
    world.createObject("Camera")->addComponent<AudioListener>();
    auto looping = [&](Vec3 at) {
        AudioSource* s = speaker(toneClip(1.0f, 440, true), at);
        s->spatialBlend = 1;
        s->loop = true;
        s->play();
        return s;
    };
    // Audibility here comes down to distance, as all the sources share one tone and volume: 3 m
    // beats 8 m, and the crowd begins at 60 m.
    AudioSource* right = looping({3, 0, 0});
    AudioSource* left = looping({-8, 0, 0});
    std::vector<AudioSource*> crowd; // far behind, all wanting a voice at once
    for (int i = 0; i < 100; ++i)
        crowd.push_back(looping({0, 0, -60.0f - static_cast<float>(i)}));
    Levels l = frames(3);
    EXPECT_GT(l.right, 3000);
    EXPECT_LT(l.left, l.right / 4) << "only the nearer source on the right sounds";

    const float leftWas = left->time();
    // 2 m against the right source's 3 m, so the voice has to change hands while both go on
    // playing.
    left->object().setPosition({-2, 0, 0});
    l = frames(3);
    EXPECT_GT(l.left, l.right * 4) << "moved nearer, the left source takes the voice";
    EXPECT_NEAR(left->time(), leftWas + 3 * kFrame, 0.002) << "it kept time while silent";
    EXPECT_TRUE(right->isPlaying());

    left->stop();
    l = frames(2);
    EXPECT_GT(l.right, l.left * 4) << "a stopped source gives its voice back";
    left->object().setActive(false);
    right->object().setActive(false);
    // Only above zero, since the nearest of the crowd is 60 m off and faint.
    EXPECT_GT(frames(2).both(), 0) << "the crowd's loudest sounds when the others are gone";
    for (const std::string& line : log::lines())
        EXPECT_NE(line.rfind("audio:", 0), 0u) << line;
}

TEST(AudioFallback, AMissingDeviceFallsBackWithOneWarning) {
    registerAudioTypes();
    log::setQuiet(true);
    // Must come before the system is made, because the warning counted below is logged while it is
    // being set up.
    log::clear();
    World world;
    AudioOptions options;
    options.deviceName = "No Such Sound Card 9000";
    auto* audio = world.addSystem(std::make_unique<AudioSystem>(options));
    int warnings = 0;
    for (const std::string& line : log::lines())
        if (line.rfind("audio:", 0) == 0) ++warnings;
    EXPECT_EQ(warnings, 1);
    ASSERT_TRUE(audio->hasDevice()) << "mixing to no output still counts as a device";
    EXPECT_TRUE(audio->mixesItself());

    // Sounds still play out and end on the frame clock.
    SceneObject* o = world.createObject("Speaker");
    auto* s = o->addComponent<AudioSource>();
    s->clip = toneClip(0.25f);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    // 20 frames are 0.33 s, enough for the 0.25 s clip to finish.
    for (int i = 0; i < 20; ++i)
        world.runFrame(kFrame);
    EXPECT_FALSE(s->isPlaying());
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    // The top byte is widened to unsigned first; shifted as a plain int, a value of 0x80 or more
    // would overflow the sign bit. The lower bytes fit in an int. There is no bounds check, so `at
    // + 3` must lie inside the buffer.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::vector<unsigned char> readAll(const std::filesystem::path& p) {
    // Binary mode keeps line-end translation away from the samples. A file that can't be opened
    // gives an empty vector, which the header check then rejects by its size.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Checks the plain 44-byte PCM header: 12 bytes of RIFF, 24 of format and 8 that open the data.
// The RIFF size leaves out its own first 8 bytes, so 14 bytes of data give 36 + 14 = 50 there and
// a file of 58. The size is asserted first because the reads after it index up to byte 43.
void expectWavHeader(const std::vector<unsigned char>& b, int channels, int rate, std::uint32_t dataBytes) {
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 36 + dataBytes);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1u) << "PCM";
    EXPECT_EQ(le16(b, 22), channels);
    EXPECT_EQ(le32(b, 24), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(le32(b, 28), static_cast<std::uint32_t>(rate * channels * 2));
    EXPECT_EQ(le16(b, 32), channels * 2);
    EXPECT_EQ(le16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), dataBytes);
    EXPECT_EQ(b.size(), 44u + dataBytes);
}

TEST(WavOut, TheWriterProducesAReadableFile) {
    const auto path = std::filesystem::temp_directory_path() / "motocity_wav_writer_test.wav";
    {
        WavWriter w;
        ASSERT_TRUE(w.open(path.string(), 22050, 1));
        const std::int16_t samples[] = {0, 1000, -1000, 32767, -32768};
        w.write(samples, 5);
        // Appends the first two samples again, making 7 mono frames of 2 bytes, the 14 data bytes
        // expected below.
        w.write(samples, 2);
        EXPECT_EQ(w.framesWritten(), 7u);
        expectWavHeader(readAll(path), 1, 22050, 14); // already playable: a run may end without closing
    }                                                 // closed by the destructor
    const auto b = readAll(path);
    expectWavHeader(b, 1, 22050, 14);
    // Samples 3 and 4 start 6 and 8 bytes into the data. They are the extremes of 16 bits, so this
    // shows that neither is clipped and the sign survives.
    EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 6)), 32767);
    EXPECT_EQ(static_cast<std::int16_t>(le16(b, 44 + 8)), -32768);
    std::filesystem::remove(path);

    WavWriter bad;
    EXPECT_FALSE(bad.open("/nonexistent-dir/x.wav", 44100, 2));
}

TEST(WavOut, AHeadlessRunWritesWhatItMixed) {
    registerAudioTypes();
    log::setQuiet(true);
    const auto path = std::filesystem::temp_directory_path() / "motocity_audio_out_test.wav";
    std::uint64_t mixed = 0;
    {
        World world;
        AudioOptions options;
        options.headless = true;
        options.waveOut = path.string();
        auto* audio = world.addSystem(std::make_unique<AudioSystem>(options));
        SceneObject* o = world.createObject("Speaker");
        auto* s = o->addComponent<AudioSource>();
        s->clip = toneClip(0.5f);
        s->play();
        for (int i = 0; i < 60; ++i)
            world.runFrame(kFrame);
        // Read while the world is alive, since the system goes with it at the end of this block.
        mixed = audio->framesMixed();
    } // the world closes the system, which finalises the file
    // 60 frames of 735 samples per channel.
    EXPECT_EQ(mixed, 44100u) << "a second of frames is a second of sound";
    const auto b = readAll(path);
    // Each mixed frame is two channels of 2 bytes, so 44100 frames make 176400 bytes.
    expectWavHeader(b, 2, 44100, static_cast<std::uint32_t>(mixed * 4));
    int loudFirstHalf = 0, loudSecondHalf = 0;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        const int v = std::abs(static_cast<int>(static_cast<std::int16_t>(le16(b, i))));
        // Half of the data is `mixed * 2`, or 88200 bytes, which is exactly the 0.5 s tone: 22050
        // frames of 4 bytes. The second half can therefore be held to complete silence.
        int& half = i < 44 + mixed * 2 ? loudFirstHalf : loudSecondHalf;
        half = std::max(half, v);
    }
    EXPECT_GT(loudFirstHalf, 10000) << "the half second of tone";
    EXPECT_EQ(loudSecondHalf, 0) << "then silence";
    std::filesystem::remove(path);
}

} // namespace
