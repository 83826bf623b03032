// The on-disk cache of rendered clips: a second start reads what the first rendered, and a file
// that is damaged or was written for other parameters is never used but written afresh.
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;

namespace {

// Renders short square beeps through the clip cache, with its folder pointed at a temporary
// directory, and checks the samples, the files and the cache's counters. A patch decides its key,
// so storing the same patch again writes the same file, which lets a test damage that file and
// then look at what load() and synthesize() make of it. The directory setting and the counters are
// global: the fixture sets and clears the first, and tests compare the second with a reading taken
// beforehand.
SynthPatch beep(float freq) {
    SynthPatch p;
    p.duration = 0.05f;
    SynthVoice v;
    v.wave = Waveform::Square;
    v.freq = freq;
    p.voices.push_back(v);
    return p;
}

class ClipCache : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests do not share a folder.
        dir = std::filesystem::temp_directory_path() /
              ("motocity-clip-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, since a leftover file would turn
        // an expected miss into a hit.
        std::filesystem::remove_all(dir);
        clip_cache::setDirectory(dir);
    }
    void TearDown() override {
        // An empty path turns the cache off, so nothing is written to the folder after it is
        // removed.
        clip_cache::setDirectory({});
        std::filesystem::remove_all(dir);
    }
    // Expects exactly one file in the folder and returns it. With none it returns an empty path,
    // which the caller must check because the failed expectation does not end the test.
    std::filesystem::path only() {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::filesystem::path() : files.front();
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(ClipCache, SecondRenderOfTheSameParametersReadsTheFile) {
    auto before = clip_cache::counts();
    auto first = AudioClip::synthesize("Beep", beep(440));
    // The samples are asked for before the counters and the folder are looked at, because the
    // render may still be waiting on the background thread.
    const std::vector<std::int16_t> rendered = first->samples();
    EXPECT_EQ(clip_cache::counts().misses, before.misses + 1);
    std::filesystem::path file = only();
    ASSERT_FALSE(file.empty());

    auto again = AudioClip::synthesize("Beep", beep(440));
    EXPECT_EQ(again->samples(), rendered);
    EXPECT_EQ(clip_cache::counts().hits, before.hits + 1) << "the second start renders nothing";

    // Other parameters are another sound: a new key, a new file.
    EXPECT_NE(clip_cache::key(beep(440)), clip_cache::key(beep(441)));
    SynthPatch looped = beep(440);
    // Looping changes the rendered samples, so it must change the key too.
    looped.loop = true;
    EXPECT_NE(clip_cache::key(beep(440)), clip_cache::key(looped));
}

TEST_F(ClipCache, DamagedOrForeignFilesAreIgnoredAndRewritten) {
    const SynthPatch patch = beep(330);
    const std::vector<std::int16_t> truth = renderSynth(patch);
    ASSERT_TRUE(clip_cache::store(patch, truth));
    const std::filesystem::path file = only();
    const auto goodSize = std::filesystem::file_size(file);

    using Damage = std::function<void(std::fstream&)>;
    // The offsets follow the file's layout: eight bytes of magic at 0, eight of key at 8, the
    // frame count from 16 and the samples at the end.
    const std::pair<const char*, Damage> damages[] = {
        {"a flipped sample byte",
         [&](std::fstream& f) {
             // Samples are two bytes each, so three bytes from the end lies in the last but one.
             const auto at = static_cast<std::streamoff>(goodSize) - 3;
             f.seekg(at);
             // Flipping all the bits guarantees a different byte whatever was there. The seek that
             // follows is required when a file stream goes from reading to writing.
             const char c = static_cast<char>(f.get() ^ 0xff);
             f.seekp(at);
             f.put(c);
         }},
        {"a foreign magic", [](std::fstream& f) { f.seekp(0), f.write("NOTACLIP", 8); }},
        {"another clip's key", [](std::fstream& f) { f.seekp(8), f.write("\1\2\3\4\5\6\7\x08", 8); }},
        {"a wrong frame count", [](std::fstream& f) { f.seekp(16), f.put('\x7f'); }},
    };
    for (const auto& [what, damage] : damages) {
        // The file is made whole again so that each round tests one kind of damage alone.
        ASSERT_TRUE(clip_cache::store(patch, truth));
        {
            // Opening for both reading and writing keeps the existing contents. The inner scope
            // closes the stream, so the damage is on disk before load() reads it.
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            damage(f);
        }
        auto before = clip_cache::counts();
        std::vector<std::int16_t> read;
        EXPECT_FALSE(clip_cache::load(patch, read)) << what;
        EXPECT_EQ(clip_cache::counts().rejected, before.rejected + 1) << what;
        // The clip renders as if there were no file, and the file is whole again afterwards.
        auto clip = AudioClip::synthesize("Beep", patch);
        EXPECT_EQ(clip->samples(), truth) << what;
        // The direct load failed a moment ago, so its success now shows that synthesize() replaced
        // the file.
        EXPECT_TRUE(clip_cache::load(patch, read)) << what << ": rewritten";
        EXPECT_EQ(read, truth) << what;
    }

    // Cut short, or with bytes after the samples: both refused.
    for (auto size : {goodSize - 2, goodSize / 2, std::uintmax_t{10}, goodSize + 2}) {
        ASSERT_TRUE(clip_cache::store(patch, truth));
        if (size > goodSize)
            std::ofstream(file, std::ios::binary | std::ios::app) << "xx";
        else
            std::filesystem::resize_file(file, size);
        std::vector<std::int16_t> read;
        EXPECT_FALSE(clip_cache::load(patch, read)) << "a file of " << size << " bytes";
    }
}

TEST_F(ClipCache, NoDirectoryMeansNoFilesAndAnUnwritableOneIsNoError) {
    clip_cache::setDirectory({});
    std::vector<std::int16_t> read;
    EXPECT_FALSE(clip_cache::store(beep(220), renderSynth(beep(220))));
    EXPECT_FALSE(clip_cache::load(beep(220), read));
    // SetUp named this folder but did not create it, and with the cache off nothing else may.
    EXPECT_FALSE(std::filesystem::exists(dir));

    // A plain file where the folder should be: nothing can be written, the sound still plays.
    std::ofstream(dir) << "not a folder";
    // A folder cannot be created beneath a plain file, so store() has to report false.
    clip_cache::setDirectory(dir / "sub");
    EXPECT_FALSE(clip_cache::store(beep(220), renderSynth(beep(220))));
    EXPECT_EQ(AudioClip::synthesize("Beep", beep(220))->samples(), renderSynth(beep(220)));
    std::filesystem::remove(dir);
}
