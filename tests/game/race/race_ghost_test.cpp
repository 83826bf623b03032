// The ghost of the best lap: its file read back exactly, every damaged or foreign file refused
// with a reason, the replay between samples (turning the short way), and a best lap recorded
// beside a save on disk and replayed by the next race.
#include "race_fixture.h"

#include "engine/physics/colliders.h"
#include "game/race/ghost_file.h"
#include "tests/scratch_dir.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace {

using game::ghost::Lap;
using game::ghost::Pose;

// Three samples 0.05 s apart span exactly the 0.1 s lap. The headings run from 350 to 10 degrees,
// so the first step crosses north.
Lap sampleLap() {
    Lap lap;
    lap.circuit = 1234;
    lap.seconds = 0.1f;
    lap.poses = {{{0, 0, 0}, 350}, {{1, 0, 2}, 10}, {{2, 0, 4}, 30}};
    return lap;
}

TEST(GhostFile, ReadsBackWhatItWrote) {
    const std::string bytes = game::ghost::encode(sampleLap());
    Lap back;
    std::string why;
    ASSERT_TRUE(game::ghost::decode(bytes, 1234, back, why)) << why;
    // Compared exactly, although 0.1 has no exact binary form: the file must give back the same
    // float, not a rounded one.
    EXPECT_EQ(back.seconds, 0.1f);
    ASSERT_EQ(back.poses.size(), 3u);
    EXPECT_EQ(back.poses[1].position, (engine::Vec3{1, 0, 2}));
    EXPECT_EQ(back.poses[2].heading, 30);
}

TEST(GhostFile, RefusesAnythingButAGhostOfThisCircuit) {
    const std::string good = game::ghost::encode(sampleLap());
    std::string flipped = good;
    // Flips a single bit and keeps the length, so the checksum is what has to notice it.
    flipped[30] = static_cast<char>(flipped[30] ^ 0x40);
    Lap endless = sampleLap();
    // Encoded with its bad value, so length and checksum are right and only the check of the
    // samples themselves can refuse it. The lap with no time works the same way.
    endless.poses[1].position.x = std::numeric_limits<float>::infinity();
    Lap noTime = sampleLap();
    noTime.seconds = 0;
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a ghost file"},
        {"SQLite format 3" + std::string(40, '\0'), "not a ghost file"},
        {good.substr(0, good.size() - 1), "its length does not match its samples"},
        {good + "x", "its length does not match its samples"},
        {flipped, "it is damaged (checksum)"},
        {game::ghost::encode(endless), "a sample is not a place on the circuit"},
        {game::ghost::encode(noTime), "its lap time is not a time"},
    };
    for (const auto& [bytes, reason] : cases) {
        // Filled with a marker time that no case contains. A decoder that wrote into the result
        // before finishing its checks would replace the 99.
        Lap out = sampleLap();
        out.seconds = 99;
        std::string why;
        EXPECT_FALSE(game::ghost::decode(bytes, 1234, out, why)) << reason;
        EXPECT_EQ(why, reason);
        EXPECT_EQ(out.seconds, 99) << "nothing half-read";
    }
    Lap out;
    std::string why;
    // The bytes are intact; only the circuit asked for differs from the 1234 they were written
    // with.
    EXPECT_FALSE(game::ghost::decode(good, 4321, out, why));
    EXPECT_EQ(why, "it was ridden on another circuit");
}

TEST(GhostFile, ReplaysBetweenSamplesTurningTheShortWayRound) {
    const Lap lap = sampleLap();
    // Halfway through the first 0.05 s step: x goes from 0 to 1 and gives 0.5, and the heading
    // turns 10 of the 20 degrees from 350 to 10. Plain averaging would give 180, facing backwards.
    const Pose halfway = game::ghost::poseAt(lap, 0.025f);
    EXPECT_NEAR(halfway.position.x, 0.5f, 1e-5);
    EXPECT_NEAR(halfway.heading, 0, 1e-3) << "350° to 10° passes through 0°";
    EXPECT_EQ(game::ghost::poseAt(lap, 5).position, (engine::Vec3{2, 0, 4}))
        << "the last sample after the lap";
    EXPECT_EQ(game::ghost::poseAt(lap, -1).position, (engine::Vec3{0, 0, 0}));
    // A time this large must be capped before it becomes a sample index, as no integer index could
    // hold it.
    EXPECT_EQ(game::ghost::poseAt(lap, 1e30f).position, (engine::Vec3{2, 0, 4}));
}

TEST(GhostFile, TheCircuitMarkFollowsTheWaypoints) {
    const std::vector<engine::Vec3> a{{0, 0, 0}, {10, 0, 0}};
    // One waypoint moved by a single metre is already another circuit, so a ghost ridden on the
    // old route is not replayed on the new one.
    const std::vector<engine::Vec3> b{{0, 0, 0}, {10, 0, 1}};
    EXPECT_EQ(game::ghost::circuitMark(a), game::ghost::circuitMark(a));
    EXPECT_NE(game::ghost::circuitMark(a), game::ghost::circuitMark(b));
}

// A race over a save on disk, so the ghost has somewhere to go.
class RaceGhostOnDisk : public racetest::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // Comes after the base setup so that the store on disk is the current one when the race is
        // built.
        engine::PreferenceStore::setCurrent(&disk);
    }
    void build() {
        waypoints(2);
        // A lap is completed by HittedFinishLine, which lap() calls with the player's collider.
        race->UsesFinishLapCollider = true;
        you = racer("You", 0, true);
        collider = you->addComponent<engine::BoxCollider>();
        auto* rewards = object("Rewards")->addComponent<game::RaceRewards>();
        ghost = object("Ghost")->addComponent<game::RaceGhost>();
        ghostBike = object("GhostBike");
        ghost->race = race;
        ghost->ghostBike = ghostBike;
        race->rewards = rewards;
        race->ghost = ghost;
    }
    /// Rides one lap taking `frameCount` frames, and crosses the line.
    void lap(int frameCount) {
        // Rides from z = 0 almost to 200, then stands on both waypoints in order for two frames
        // each, so they count as passed before the line is crossed. The lap therefore lasts
        // frameCount + 4 frames.
        for (int i = 0; i < frameCount; ++i) {
            you->setPosition({0, 0, 200.0f * static_cast<float>(i) / static_cast<float>(frameCount)});
            frames();
        }
        you->setPosition(route->wp[0]->position());
        frames(2);
        you->setPosition(route->wp[1]->position());
        frames(2);
        race->HittedFinishLine(*collider);
    }
    // Must be declared before the store: the store opens in this folder, and members are destroyed
    // in reverse order, so the store goes before its folder does.
    testsupport::ScratchDir dir{"race-ghost"};
    engine::PreferenceStore disk{dir.path()};
    engine::SceneObject* you = nullptr;
    engine::SceneObject* ghostBike = nullptr;
    engine::Collider* collider = nullptr;
    game::RaceGhost* ghost = nullptr;
};

TEST_F(RaceGhostOnDisk, ABestLapIsKeptBesideTheSaveAndOnlyABetterOneReplacesIt) {
    build();
    frames();
    EXPECT_FALSE(ghost->replaying);
    EXPECT_FALSE(ghostBike->activeSelf());
    lap(60);
    ASSERT_TRUE(ghost->replaying);
    EXPECT_EQ(ghost->file(), dir.path() / "race_ghost.bin");
    ASSERT_TRUE(std::filesystem::exists(ghost->file()));
    const float kept = ghost->ghostLapTime;
    // 60 frames of riding and 4 on the waypoints at 60 frames a second, about 1.07 s.
    EXPECT_NEAR(kept, 64 / 60.0f, 0.02f);
    // Twenty samples a second, so about 21 for this lap, with a little room at both ends.
    EXPECT_NEAR(static_cast<float>(ghost->lap().poses.size()), kept * 20, 2);
    // Replayed from the line with the new lap: where the player was a quarter second in.
    frames(15);
    EXPECT_TRUE(ghostBike->activeSelf());
    const game::ghost::Pose expected = game::ghost::poseAt(ghost->lap(), race->LapTime);
    EXPECT_NEAR(ghostBike->position().z, expected.position.z, 1e-3);
    // The write time shows whether the slower lap touched the file, even if it had written the
    // same content again.
    const auto before = std::filesystem::last_write_time(ghost->file());
    lap(120); // slower: neither the best lap nor the ghost changes
    EXPECT_FLOAT_EQ(ghost->ghostLapTime, kept);
    EXPECT_EQ(std::filesystem::last_write_time(ghost->file()), before);
}

TEST_F(RaceGhostOnDisk, TheNextRaceReplaysTheFileAndIgnoresADamagedOneWithOneWarning) {
    {
        build();
        frames();
        lap(40);
        ASSERT_TRUE(ghost->replaying);
    }
    const std::filesystem::path file = dir.path() / "race_ghost.bin";
    // A new ghost with nothing but the race set has no lap in memory, so what it replays can only
    // come from the file.
    auto* next = object("NextGhost")->addComponent<game::RaceGhost>();
    next->race = race;
    frames();
    EXPECT_TRUE(next->replaying) << "read back from the file";
    EXPECT_FLOAT_EQ(next->ghostLapTime, ghost->ghostLapTime);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a ghost"; }
    auto* third = object("ThirdGhost")->addComponent<game::RaceGhost>();
    third->race = race;
    // Several frames, to show that the refused file is reported once and not again on each frame.
    frames(3);
    EXPECT_FALSE(third->replaying);
    EXPECT_EQ(lines("Race ghost race_ghost.bin ignored: not a ghost file"), 1);
}

TEST_F(RaceGhostOnDisk, TheGhostGoesInOnlyAfterItsBestLapIsSaved) {
    build();
    frames();
    bool ghostBeforeCommit = false;
    // The hook runs ahead of each commit and remembers whether the file was there at any of them,
    // so one early write is enough to fail.
    disk.setBeforeCommit(
        [&] { ghostBeforeCommit = ghostBeforeCommit || std::filesystem::exists(ghost->file()); });
    lap(60);
    EXPECT_TRUE(std::filesystem::exists(ghost->file()));
    EXPECT_FALSE(ghostBeforeCommit) << "a kill before the commit would leave a ghost ahead of the best lap";
    // The hook refers to a local variable, while the store is a fixture member and outlives the
    // test body.
    disk.setBeforeCommit(nullptr);
}

TEST_F(RaceGhostOnDisk, AGhostThatIsNotOfTheSavedBestLapOrNoFileIsIgnoredWithOneWarning) {
    build();
    frames();
    lap(40);
    ASSERT_TRUE(ghost->replaying);
    const std::filesystem::path file = ghost->file();
    // The cases run in order on the same save. The first makes the saved best lap 0.25 s faster
    // than the ghost and leaves it so; the second must still name the pipe as its reason.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* warning;
    } cases[] = {
        {"a best lap saved without its ghost",
         [&] { disk.setFloat("RaceBestLap", ghost->ghostLapTime - 0.25f); }, "is not the saved best lap"},
        {"a pipe",
         [&] {
             std::filesystem::remove(file);
             // Opening a pipe for reading waits until someone writes to it, so the file's type has
             // to be checked before it is opened or the race would hang here.
             ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
         },
         "is a pipe or socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Cleared so that the counts below cover this case's ghost alone.
        engine::log::clear();
        auto* next = object(std::string("Next ") + c.name)->addComponent<game::RaceGhost>();
        next->race = race;
        frames(2);
        EXPECT_FALSE(next->replaying);
        EXPECT_EQ(lines("Race ghost race_ghost.bin ignored:"), 1);
        EXPECT_EQ(lines(c.warning), 1);
    }
}

TEST_F(RaceGhostOnDisk, TheFileNameCannotLeaveTheSaveFolder) {
    build();
    // Only the last part of the name is kept, so the two steps upward are dropped and the file
    // stays beside the save.
    ghost->fileName = "../../elsewhere.bin";
    EXPECT_EQ(ghost->file(), dir.path() / "elsewhere.bin");
}

} // namespace
