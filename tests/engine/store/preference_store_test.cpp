// Tests of the save store: typed reads and defaults, what reaches the disk, damaged files, and a writer
// killed mid-write many times over, checked both through the store and with raw SQLite.
#include "engine/core/log.h"
#include "engine/store/preference_store.h"
#include "tests/engine/store/store_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

using storetest::asideCopies;
using storetest::loggedLineContaining;
using storetest::RawDb;
using storetest::readFile;
using storetest::TempDir;

// Drives the save store through its public calls and then checks the outcome a second way, by
// opening the folder again with a new store or by reading the file with raw SQL. The folder
// belongs to the fixture, which gtest builds anew for each test, and the log is emptied first
// because some tests look up a line by its text. commitCount() is the measure of what was written:
// a write that changes nothing must leave it alone. The last test forks a writer, kills it at
// random moments and works out, from the numbers the writer sent through a pipe, what the file has
// to hold.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        engine::log::clear();
    }
    TempDir m_dir;
};

TEST_F(PreferenceStoreTest, ReadsDefaultsAndKeysAreCaseSensitive) {
    PreferenceStore store(m_dir.path());
    ASSERT_TRUE(store.persistent());
    EXPECT_EQ(store.path(), m_dir.db());
    EXPECT_EQ(store.getInt("Coins"), 0);
    EXPECT_EQ(store.getInt("Coins", 250), 250);
    EXPECT_EQ(store.getFloat("Volume"), 0.0f);
    EXPECT_EQ(store.getFloat("Volume", 0.75f), 0.75f);
    EXPECT_EQ(store.getString("Name"), "");
    EXPECT_EQ(store.getString("Name", "Rider"), "Rider");
    // The reads above, with and without a default, must not have created the key.
    EXPECT_FALSE(store.hasKey("Coins"));

    store.setInt("Coins", 500);
    EXPECT_EQ(store.getInt("Coins"), 500);
    // The default of -1 tells a missing key from one that holds 0 or the 500 stored under the
    // other spelling.
    EXPECT_EQ(store.getInt("coins", -1), -1);
    EXPECT_EQ(store.getInt("COINS", -1), -1);
    EXPECT_FALSE(store.hasKey("coins"));
    // Both spellings live side by side from here on, and a write to one must not reach the other.
    store.setInt("coins", 7);
    EXPECT_EQ(store.getInt("Coins"), 500);
    EXPECT_EQ(store.getInt("coins"), 7);
}

TEST_F(PreferenceStoreTest, KeyHoldsOneTypeAtATime) {
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Level", 3);
        // Reading a key under another type gives the caller's default and converts nothing: the
        // int 3 does not come back as 3.0f.
        EXPECT_EQ(store.getFloat("Level", 1.5f), 1.5f);
        EXPECT_EQ(store.getString("Level", "none"), "none");

        store.setString("Level", "3");
        // The same goes for text that looks like a number: the string "3" is not parsed into an
        // int.
        EXPECT_EQ(store.getInt("Level", -1), -1);
        EXPECT_EQ(store.getString("Level"), "3");

        // Same bytes under another type is still a change of type, so it must be saved.
        const auto commits = store.commitCount();
        store.setFloat("Level", 3.0f);
        EXPECT_EQ(store.commitCount(), commits + 1);
        EXPECT_EQ(store.getInt("Level", -1), -1);
        EXPECT_EQ(store.getFloat("Level"), 3.0f);
    }
    // The scope above has closed the first store, so these values can only come from the file.
    PreferenceStore reopened(m_dir.path());
    EXPECT_EQ(reopened.getFloat("Level"), 3.0f);
    EXPECT_EQ(reopened.getInt("Level", -1), -1);
    RawDb raw(m_dir.db());
    // The result must be exactly one row, which shows that the int and string held earlier were
    // replaced and not left beside the float.
    EXPECT_EQ(raw.query("SELECT type FROM prefs WHERE key = 'Level'"), std::vector<std::string>{"float"});
}

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningExactly) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"Coins", 500}, {"Min", std::numeric_limits<int>::min()}, {"Max", std::numeric_limits<int>::max()}};
    // Values that a careless round trip would change: 0.1f has no exact binary form, -0.0f
    // compares equal to 0.0f, the smallest denormal is easily rounded to zero, and NaN is not
    // equal even to itself.
    const std::vector<std::pair<std::string, float>> floats = {
        {"Tenth", 0.1f},
        {"NegZero", -0.0f},
        {"Tiny", std::numeric_limits<float>::denorm_min()},
        {"Huge", std::numeric_limits<float>::max()},
        {"Lowest", std::numeric_limits<float>::lowest()},
        {"Inf", std::numeric_limits<float>::infinity()},
        {"NegInf", -std::numeric_limits<float>::infinity()},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
    };
    // The last pair gives its lengths, 7 and 3, because building a std::string from a plain
    // literal would stop at the NUL byte.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"", "empty key"},
        {"Empty", ""},
        {"Escapes", "quote\" backslash\\ newline\n tab\t"},
        {"Unicode", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 \xF0\x9F\x8F\x8D"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
    };
    {
        PreferenceStore store(m_dir.path());
        for (const auto& [k, v] : ints)
            store.setInt(k, v);
        for (const auto& [k, v] : floats)
            store.setFloat(k, v);
        for (const auto& [k, v] : strings)
            store.setString(k, v);
    }
    PreferenceStore store(m_dir.path());
    for (const auto& [k, v] : ints)
        EXPECT_EQ(store.getInt(k), v) << k;
    for (const auto& [k, v] : floats) {
        // No listed float is 42, so a key that was lost cannot pass for one that was found.
        const float got = store.getFloat(k, 42.0f);
        // NaN is only checked for being NaN, since comparing it with == always fails. The others
        // are compared by their bits, because == would accept 0.0f where -0.0f was saved.
        if (std::isnan(v))
            EXPECT_TRUE(std::isnan(got)) << k;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(v)) << k;
    }
    // The default "missing" separates the key that holds an empty string from a key that is not
    // there.
    for (const auto& [k, v] : strings)
        EXPECT_EQ(store.getString(k, "missing"), v) << k;
    EXPECT_FALSE(store.hasKey("nul")); // the key is not cut at its NUL byte

    // Everything was loaded as written, so writing it all again is no change at all.
    for (const auto& [k, v] : ints)
        store.setInt(k, v);
    for (const auto& [k, v] : floats)
        store.setFloat(k, v);
    for (const auto& [k, v] : strings)
        store.setString(k, v);
    // The count starts at 0 for each store object, so the writes of the first store are not in it.
    // NaN is the hard case here: a store that looked for changes with == would find it different
    // from itself and commit it again.
    EXPECT_EQ(store.commitCount(), 0u);
}

TEST_F(PreferenceStoreTest, OnlyChangedWritesCommit) {
    PreferenceStore store(m_dir.path());
    store.setFloat("MusicVolume", 0.5f);
    store.setInt("Coins", 10);
    store.setString("Bike", "Red");
    // Three first writes outside a group make three commits.
    EXPECT_EQ(store.commitCount(), 3u);
    // Settings written again on every frame must cost nothing: these 300 calls leave the count at
    // 3.
    for (int frame = 0; frame < 100; ++frame) {
        store.setFloat("MusicVolume", 0.5f);
        store.setInt("Coins", 10);
        store.setString("Bike", "Red");
    }
    EXPECT_EQ(store.commitCount(), 3u);
    store.setFloat("MusicVolume", 0.25f);
    store.setFloat("MusicVolume", -0.0f);
    store.setFloat("MusicVolume", 0.0f); // equal to -0.0f as a number, not as a saved value
    store.setInt("Coins", 11);
    store.setString("Bike", "Blue");
    // The 3 commits from before plus the five changes above: 0.25f, -0.0f, 0.0f, 11 and "Blue".
    EXPECT_EQ(store.commitCount(), 8u);
    // All bits zero is +0.0f, so the last write did replace -0.0f, which has its sign bit set.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat("MusicVolume", 1.0f)), 0u);
    // The store is still open here, so the value is visible to another connection without waiting
    // for the store to close.
    RawDb raw(m_dir.db());
    EXPECT_EQ(raw.query("SELECT value FROM prefs WHERE key = 'Coins'"), std::vector<std::string>{"11"});
}

// A browser copies the file to lasting storage from this hook: it must run once per commit, after
// the data is in the file, and never for writes that committed nothing.
TEST_F(PreferenceStoreTest, AfterCommitHookRunsOncePerCommitWithTheDataInTheFile) {
    PreferenceStore store(m_dir.path());
    int calls = 0, together = 0;
    std::string coinsOnDisk;
    store.setAfterCommit([&](bool group) {
        ++calls;
        // The flag adds 1 for a commit that came from a group and 0 for a single write.
        together += group;
        // The hook reads through a connection of its own, which sees committed data only. Finding
        // the new value here shows that the commit was over before the hook ran.
        RawDb raw(m_dir.db());
        auto rows = raw.query("SELECT value FROM prefs WHERE key = 'Coins'");
        coinsOnDisk = rows.empty() ? "" : rows.front();
    });
    store.setInt("Coins", 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(coinsOnDisk, "10");
    store.setInt("Coins", 10); // unchanged: nothing to copy
    EXPECT_EQ(calls, 1);
    {
        // The group lasts as long as this object: the commit comes when it goes out of scope at
        // the closing brace, and the hook runs with it.
        auto group = store.group();
        store.setInt("Coins", 5);
        store.setInt("Car1", 1);
        EXPECT_EQ(calls, 1) << "a group commits once, at its end";
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(together, 1) << "only the group's commit is told it was one";
    EXPECT_EQ(coinsOnDisk, "5");
    // One commit for the single write of 10 and one for the group of two; the repeated 10 added
    // none.
    EXPECT_EQ(store.commitCount(), 2u);
}

TEST_F(PreferenceStoreTest, MemoryStoreWorksWithoutDisk) {
    // A store built without a folder keeps its values in memory and follows the same rules,
    // including the one type per key.
    PreferenceStore store;
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.path().empty());
    store.setInt("Coins", 3);
    store.setString("Coins", "three");
    EXPECT_EQ(store.getString("Coins"), "three");
    EXPECT_EQ(store.getInt("Coins", -1), -1);
    // The count is of commits to a file, so it stays at 0 although both writes took effect.
    EXPECT_EQ(store.commitCount(), 0u);
}

TEST_F(PreferenceStoreTest, DumpJsonListsEveryKeySortedWithTypes) {
    PreferenceStore store(m_dir.path());
    store.setInt("b", -5);
    store.setInt("Coins", 500);
    store.setFloat("a", 0.1f);
    // JSON has no number for NaN, so the dump has to give it as the string "NaN".
    store.setFloat("Broken", std::numeric_limits<float>::quiet_NaN());
    store.setString("Name", "say \"hi\"\n\x01");
    store.setString("Bad", "\xFF\xFE"); // not UTF-8: must not make the dump throw

    const std::string text = store.dumpJson();
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json["Coins"], (nlohmann::json{{"type", "int"}, {"value", 500}}));
    EXPECT_EQ(json["b"]["value"], -5);
    EXPECT_EQ(json["a"]["type"], "float");
    // Reading the number back as a float rounds it, so this passes for the digits of the float and
    // of the double alike. The search in the text below tells them apart: 0.1f widened to a double
    // would print as 0.10000000149011612.
    EXPECT_EQ(json["a"]["value"].get<float>(), 0.1f);
    EXPECT_NE(text.find("\"value\": 0.1\n"), std::string::npos)
        << text; // the float's digits, not the double's
    EXPECT_EQ(json["Broken"]["value"], "NaN");
    EXPECT_EQ(json["Name"], (nlohmann::json{{"type", "string"}, {"value", "say \"hi\"\n\x01"}}));
    // Only the type is checked, because the bytes 0xFF 0xFE cannot appear as they are in JSON
    // text.
    EXPECT_EQ(json["Bad"]["type"], "string");

    // Bytewise order: capitals before lower case.
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Bad", "Broken", "Coins", "Name", "a", "b"}));
    // nlohmann::json keeps an object's keys sorted, so the list above comes out in order whatever
    // order the dump used. Only the positions in the text show the order the dump wrote.
    EXPECT_LT(text.find("\"Name\""), text.find("\"a\""));

    // An empty store dumps as an empty object, not as null or empty text.
    EXPECT_EQ(nlohmann::json::parse(PreferenceStore().dumpJson()), nlohmann::json::object());
}

// How a store file can be found damaged; each must be moved aside and replaced by a working store.
struct Damage {
    const char* name;
    // Called on a fresh folder before the store under test opens it, so the function makes the
    // damaged file from nothing.
    void (*make)(const TempDir& dir);
};

const Damage kDamages[] = {
    {"garbage bytes",
     [](const TempDir& dir) {
         // Plain text from the first byte on, so the file does not even have SQLite's header.
         std::ofstream out(dir.db(), std::ios::binary);
         for (int i = 0; i < 512; ++i)
             out << "not a database " << i << '\n';
     }},
    {"directory in place of the file",
     [](const TempDir& dir) {
         // With a file inside it, the directory cannot be removed the way an empty one can, and
         // has to be moved whole.
         fs::create_directory(dir.db());
         std::ofstream(dir.db() / "inside.txt") << "x";
     }},
    {"truncated store",
     [](const TempDir& dir) {
         {
             // 400 values of 200 bytes are 80,000 bytes of text, so the store spans many pages.
             // The scope closes it before its size is taken.
             PreferenceStore store(dir.path());
             for (int i = 0; i < 400; ++i)
                 store.setString("Key" + std::to_string(i), std::string(200, 'v'));
         }
         // The first half stays, header included, so the file still starts like a proper database
         // but lacks pages it refers to.
         fs::resize_file(dir.db(), fs::file_size(dir.db()) / 2);
     }},
    {"database of another program",
     [](const TempDir& dir) {
         sqlite3* db = nullptr;
         sqlite3_open(dir.db().c_str(), &db);
         // A sound SQLite file with a table of the right name but other columns, so neither
         // opening it nor finding prefs is enough to accept it.
         sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER PRIMARY KEY, blob BLOB)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
     }},
};

TEST_F(PreferenceStoreTest, DamagedStoreIsMovedAsideAndReplaced) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // Each kind of damage gets its own folder; in a shared one the count of moved copies would
        // grow from one round to the next.
        TempDir dir;
        damage.make(dir);
        const bool wasFile = fs::is_regular_file(dir.db());
        // Read before the store opens, because afterwards this path holds the replacement. A
        // directory has no bytes to compare, only its kind.
        const std::string original = wasFile ? readFile(dir.db()) : "";
        engine::log::clear();
        {
            PreferenceStore store(dir.path());
            EXPECT_TRUE(store.persistent());
            EXPECT_TRUE(loggedLineContaining("moved it aside"));
            // The truncated store did hold Key0, so this also shows that the replacement starts
            // empty.
            EXPECT_FALSE(store.hasKey("Key0"));
            store.setInt("Coins", 42);
            EXPECT_EQ(store.getInt("Coins"), 42);
        }
        const auto copies = asideCopies(dir.path());
        // An ASSERT, since the lines below use copies[0].
        ASSERT_EQ(copies.size(), 1u);
        if (wasFile)
            EXPECT_TRUE(readFile(copies[0]) == original) << "the damaged file must be kept as it was";
        else
            EXPECT_TRUE(fs::is_directory(copies[0]));

        engine::log::clear();
        // A second start must find the replacement healthy: the value is there, nothing is logged
        // and no second copy appears.
        PreferenceStore reopened(dir.path());
        EXPECT_EQ(reopened.getInt("Coins"), 42);
        EXPECT_FALSE(loggedLineContaining("moved it aside"));
        EXPECT_EQ(asideCopies(dir.path()).size(), 1u);
    }
}

TEST_F(PreferenceStoreTest, UncreatableDirectoryFallsBackToMemory) {
    // A regular file where a directory should be: root cannot get past that either.
    std::ofstream(m_dir.path() / "file") << "x";
    // The path runs through a regular file, so the folder cannot be made and the store has to go
    // on without one.
    PreferenceStore store(m_dir.path() / "file" / "prefs");
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.path().empty());
    EXPECT_TRUE(loggedLineContaining("kept in memory only"));
    store.setInt("Coins", 9);
    EXPECT_EQ(store.getInt("Coins"), 9);
    EXPECT_EQ(store.commitCount(), 0u);
}

// The writer's loop: per entry a string, a float and an int, each reported on the pipe only once the call
// has returned. Resumes where the last writer's saved progress says, so every round grows the same file.
[[noreturn]] void runWriter(const fs::path& dir, int reportFd) {
    engine::log::setQuiet(true);
    PreferenceStore store(dir);
    // Next is written last, so it names the first entry not known to be complete. A writer killed
    // after Entry5 but before Next = 6 leaves 5 behind, and its successor writes entry 5 again.
    for (int i = store.getInt("Next", 0);; ++i) {
        // Three numbers per entry: entry 2 reports 6, 7 and 8.
        const std::uint32_t first = static_cast<std::uint32_t>(i) * 3;
        const std::uint32_t reports[] = {first, first + 1, first + 2};
        store.setString("Entry" + std::to_string(i), "payload-" + std::to_string(i));
        // A kill between the store's return and this report leaves a finished write without its
        // number, so the file may be one write ahead of the pipe. _exit keeps the child from
        // returning into gtest.
        if (::write(reportFd, &reports[0], sizeof(std::uint32_t)) != sizeof(std::uint32_t)) ::_exit(1);
        store.setFloat("Progress", static_cast<float>(i) + 0.5f);
        if (::write(reportFd, &reports[1], sizeof(std::uint32_t)) != sizeof(std::uint32_t)) ::_exit(1);
        store.setInt("Next", i + 1);
        if (::write(reportFd, &reports[2], sizeof(std::uint32_t)) != sizeof(std::uint32_t)) ::_exit(1);
    }
}

TEST_F(PreferenceStoreTest, KilledWriterLosesNoReturnedWrite) {
    const unsigned seed = std::random_device{}();
    // The seed repeats the delays of a failing run, though not the scheduling of the two
    // processes.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterUs(0, 15000);

    long long lastReturned = -1; // highest write number whose call returned, over all rounds
    int roundsWithWrites = 0;
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // After the fork both processes hold both ends. The parent has to close its write end, or
        // its last reads would wait for ever instead of seeing the end of the pipe.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Never returns, so the child cannot run on into the parent's half of the loop.
            runWriter(m_dir.path(), fds[1]);
        }
        ::close(fds[1]);
        // Most kills land while the writer is busy writing; every fourth may also land while it is still
        // opening and checking the store.
        std::uint32_t report = 0;
        bool wrote = false;
        // This read blocks until a first write has returned, and only then does the delay start.
        // Rounds 3, 7, 11 and so on skip it and start the delay straight after the fork.
        if (round % 4 != 3 && ::read(fds[0], &report, sizeof report) == sizeof report) {
            // The maximum, because a new writer may repeat an entry: after a last report of 7 it
            // can start again at 6.
            lastReturned = std::max<long long>(lastReturned, report);
            wrote = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A writer that left through _exit(1) or crashed would make the round say nothing about
        // kills.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself";

        // Pipe writes of 4 bytes are atomic, so the reports are whole even when the kill cut one short.
        while (::read(fds[0], &report, sizeof report) == sizeof report) {
            lastReturned = std::max<long long>(lastReturned, report);
            wrote = true;
        }
        ::close(fds[0]);
        roundsWithWrites += wrote ? 1 : 0;
        // Until some write has returned there may be no file to look at.
        if (lastReturned < 0) continue;

        // Writes are numbered 3i (Entry i), 3i+1 (Progress), 3i+2 (Next = i+1); only the one after
        // lastReturned may have been in flight, and it may or may not have landed.
        const long long entries = lastReturned / 3 + 1;
        // With lastReturned = 7, the Progress of entry 2, entries 0 to 2 must be there and Next is
        // at least 8 / 3 = 2. It is at most 9 / 3 = 3, if write 8 landed too.
        const int minNext = static_cast<int>((lastReturned + 1) / 3);
        const int maxNext = static_cast<int>((lastReturned + 2) / 3);
        {
            // Raw SQLite looks first, before the store has had a chance to move or replace the
            // file.
            RawDb raw(m_dir.db());
            ASSERT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
            const auto next = raw.query("SELECT value FROM prefs WHERE key = 'Next'");
            // While minNext is 0 the key may not have been written yet, so having no row is
            // allowed.
            if (minNext > 0) {
                ASSERT_EQ(next.size(), 1u);
                EXPECT_GE(std::stoi(next[0]), minNext);
                EXPECT_LE(std::stoi(next[0]), maxNext);
            }
            const auto count = raw.query("SELECT count(*) FROM prefs WHERE key LIKE 'Entry%'");
            ASSERT_EQ(count.size(), 1u);
            EXPECT_GE(std::stoll(count[0]), entries);
            // One more than reported, for an entry that landed as the kill came.
            EXPECT_LE(std::stoll(count[0]), entries + 1);
        }
        PreferenceStore store(m_dir.path());
        ASSERT_TRUE(store.persistent());
        for (long long i = 0; i < entries; ++i) {
            ASSERT_EQ(store.getString("Entry" + std::to_string(i)), "payload-" + std::to_string(i))
                << "entry " << i << " of " << entries;
        }
        const int next = store.getInt("Next");
        EXPECT_GE(next, minNext);
        EXPECT_LE(next, maxNext);
        if (lastReturned >= 1) {
            // Rounds down to the last Progress known to have returned: 7 gives 2.5, while 6, an
            // Entry write, gives 1.5.
            EXPECT_GE(store.getFloat("Progress"), static_cast<float>((lastReturned - 1) / 3) + 0.5f);
        }
        // Opening after a kill must not itself count as a change to the save.
        EXPECT_EQ(store.commitCount(), 0u);
    }
    EXPECT_TRUE(asideCopies(m_dir.path()).empty()) << "a crash must never look like damage";
    // 24 * 3 / 4 = 18, the number of rounds that wait for a report before the kill; the other 6
    // may end before a write.
    EXPECT_GE(roundsWithWrites, kRounds * 3 / 4) << "too few kills landed while writing";
}

} // namespace
