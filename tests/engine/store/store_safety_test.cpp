// What keeps a player's progress safe beyond single writes: grouped writes, a save that cannot be
// written played read-only, backups made daily and restored over damage, mismatched types named, and
// the strict reader of exported saves.
#include "engine/core/log.h"
#include "engine/store/preference_store.h"
#include "tests/engine/store/failing_disk.h"
#include "tests/engine/store/store_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using storetest::asideCopies;
using storetest::loggedLineContaining;
using storetest::RawDb;
using storetest::readFile;
using storetest::TempDir;

// Runs the save store against real files in a scratch directory and checks what is left on disk,
// in memory and in the log. A typical test writes through one store object, lets its scope close
// it, alters the files or their times behind its back, then opens a new store and looks at what
// that start-up did. Backups and restores happen while a store is being opened, so the order of
// the scopes is part of what is tested. A raw SQLite connection and the process-wide log serve as
// witnesses independent of the store's own cache.
class StoreSafetyTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so lines from an earlier test would satisfy or spoil
    // the log checks here if they were not cleared.
    void SetUp() override {
        engine::log::setQuiet(true);
        engine::log::clear();
    }
    // Lists the .db files in the order the directory gives them, which is unspecified. Callers
    // that need the newest must use backupsByAge.
    std::vector<fs::path> backups() const {
        std::vector<fs::path> found;
        std::error_code ec;
        // The error_code forms keep a missing folder from throwing. Before the first backup there
        // may be no such folder, and the list is then simply empty.
        for (fs::directory_iterator it(m_dir.path() / "backups", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".db") found.push_back(it->path());
        return found;
    }
    // Moves every backup a day and an hour back in time, keeping their order.
    void ageBackups() const {
        // Each file is shifted relative to its own time, so gaps survive: two backups a minute
        // apart stay a minute apart. Twenty-five hours leaves a margin over the one-day limit.
        for (const fs::path& file : backups())
            fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(25));
    }
    // The backups, newest first by modification time.
    std::vector<fs::path> backupsByAge() const {
        std::vector<fs::path> all = backups();
        std::sort(all.begin(), all.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) > fs::last_write_time(b);
        });
        return all;
    }
    TempDir m_dir;
};

TEST_F(StoreSafetyTest, AGroupCommitsOnceWhenItsOutermostScopeEnds) {
    PreferenceStore store(m_dir.path());
    ASSERT_TRUE(store.persistent());
    store.setInt("Coins", 1000);
    // Counted after the first write, so the comparisons below measure just what the groups add.
    const auto before = store.commitCount();
    {
        // The group lasts as long as this object, so it must be held in a named variable. A
        // discarded temporary would end the group before the writes below.
        auto purchase = store.group();
        store.setInt("Coins", 700);
        EXPECT_EQ(store.getInt("Coins"), 700) << "reads see a group's writes at once";
        {
            auto inner = store.group();
            store.setInt("Car3", 1);
            store.setString("Note", "bought");
        }
        EXPECT_EQ(store.commitCount(), before) << "an inner group does not commit";
        // A second connection sees committed data only, so it still reads 1000 while the store
        // itself answers 700.
        RawDb raw(m_dir.db());
        EXPECT_EQ(raw.query("SELECT value FROM prefs WHERE key = 'Coins'"), std::vector<std::string>{"1000"})
            << "nothing of the group is in the file before it ends";
        EXPECT_TRUE(raw.query("SELECT value FROM prefs WHERE key = 'Car3'").empty());
    }
    EXPECT_EQ(store.commitCount(), before + 1);
    {
        // Both values equal what the group above committed, so there is nothing to write when this
        // scope ends.
        auto unchanged = store.group();
        store.setInt("Coins", 700);
        store.setInt("Car3", 1);
    }
    EXPECT_EQ(store.commitCount(), before + 1) << "a group of unchanged values never touches the disk";

    // Opened while the first store is still alive, so these values must come from the file and not
    // from anything a closing store might flush.
    PreferenceStore reopened(m_dir.path());
    EXPECT_EQ(reopened.getInt("Coins"), 700);
    EXPECT_EQ(reopened.getInt("Car3"), 1);
    EXPECT_EQ(reopened.getString("Note"), "bought");
}

TEST_F(StoreSafetyTest, AReadWithAnotherTypeOrAnUnreadableRowNamesTheKey) {
    {
        PreferenceStore store(m_dir.path());
        store.setString("Coins", "500");
        store.setInt("Level", 3);
    }
    {
        RawDb raw(m_dir.db());
        // The type column still says int while the value becomes text. Coins stays a consistent
        // string row, which is why the log line counts one skipped entry and not two.
        raw.query("UPDATE prefs SET value = '3' WHERE key = 'Level'");
    }
    PreferenceStore store(m_dir.path());
    EXPECT_TRUE(
        loggedLineContaining("skipped 1 entries that could not be read: \"Level\" (type \"int\" with text"));
    engine::log::clear();
    // The text "500" is not converted to a number: a read with the wrong type gives the caller's
    // default.
    EXPECT_EQ(store.getInt("Coins", 7), 7);
    EXPECT_TRUE(loggedLineContaining("\"Coins\" holds a string, not an int"));
    // Cleared so that the empty log checked after the second read proves that read was silent.
    engine::log::clear();
    EXPECT_EQ(store.getInt("Coins", 7), 7);
    EXPECT_TRUE(engine::log::lines().empty()) << "said once per key, not every frame";
}

// Runs `body` where the store's files cannot be written. Root writes anywhere, so there it runs in a
// child process that has given up root; elsewhere the folder's and file's write bits are taken away.
void withoutWriteAccess(const fs::path& folder, bool folderToo, const std::function<void()>& body) {
    const fs::path file = folder / "prefs.db";
    // The folder matters as well as the file because SQLite creates its journal files beside the
    // database. In the file-only case the folder is opened to everyone, so that the unprivileged
    // child can still write there and the file's own bits are what stops it.
    const auto perms = folderToo ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                 : fs::perms::all;
    fs::permissions(folder, perms);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() != 0) {
        body();
    } else {
        // The child works on a copy of the test's memory. Anything the body changes in captured
        // variables is lost to the parent, and so are its recorded failures.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group has to go first: once the user id is no longer root, the process may not
            // change its group. Exit code 2 makes the parent's check fail if root could not be
            // given up.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            // The result travels back as an exit code. The child must end right after the body,
            // since returning would run the rest of the test a second time and destroy the
            // parent's scratch directory.
            body();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so WIFEXITED is tested first and a crash
        // counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
    }
    // Write access has to come back here because the caller reopens the same save afterwards and
    // expects it to be writable.
    fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StoreSafetyTest, ASaveThatCannotBeWrittenIsPlayedReadOnlyAndNeverCleared) {
    for (const bool folderToo : {true, false}) {
        SCOPED_TRACE(folderToo ? "read-only folder" : "read-only file");
        // A directory for each pass, so that the file-only case does not start from what the
        // folder case left.
        TempDir dir;
        {
            PreferenceStore store(dir.path());
            store.setInt("Coins", 700);
            store.setString("BikeBody0", "FF0000FF");
        }
        // Taken after the store above has closed, so the bytes are settled before the read-only
        // session starts.
        const std::string original = readFile(dir.db());
        withoutWriteAccess(dir.path(), folderToo, [&] {
            // Cleared inside the body so that the count of "cannot" lines covers this one opening,
            // in whichever process it runs.
            engine::log::clear();
            PreferenceStore store(dir.path());
            EXPECT_TRUE(store.readOnly());
            EXPECT_FALSE(store.persistent());
            EXPECT_EQ(store.getInt("Coins"), 700);
            EXPECT_EQ(store.getString("BikeBody0"), "FF0000FF");
            EXPECT_TRUE(loggedLineContaining("progress cannot be saved"));
            EXPECT_EQ(
                std::count_if(engine::log::lines().begin(), engine::log::lines().end(),
                              [](const std::string& l) { return l.find("cannot") != std::string::npos; }),
                1)
                << "said once";
            store.setInt("Coins", 800); // the session goes on with what it changes
            EXPECT_EQ(store.getInt("Coins"), 800);
            std::string why;
            // Replacing everything is refused outright, unlike setInt, which is accepted for the
            // session.
            EXPECT_FALSE(store.replaceAll({}, why));
        });
        // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
        EXPECT_TRUE(readFile(dir.db()) == original) << "the save is left exactly as it was";
        EXPECT_TRUE(asideCopies(dir.path()).empty());
        // Reading 700 and not 800 shows that the session's change stayed in memory.
        PreferenceStore writable(dir.path());
        EXPECT_FALSE(writable.readOnly());
        EXPECT_EQ(writable.getInt("Coins"), 700);
    }
}

TEST_F(StoreSafetyTest, BackupsAreMadeOnceADayWithTheNewestThreeKept) {
    { PreferenceStore store(m_dir.path()); }
    // Opening is the moment a backup is made, and it copies what the store holds at that point.
    // The first start finds no values, and so does the next one, which writes Coins only after
    // opening. The start after that makes the first backup.
    EXPECT_TRUE(backups().empty()) << "an empty store has nothing to keep";
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 1);
    }
    { PreferenceStore store(m_dir.path()); }
    ASSERT_EQ(backups().size(), 1u);
    { PreferenceStore store(m_dir.path()); }
    EXPECT_EQ(backups().size(), 1u) << "a backup less than a day old is enough";
    // Every pass makes all backups older than a day, so opening adds one: 1 becomes 2, then 3.
    // From then on the oldest is dropped as the new one arrives.
    for (std::size_t expected : {2u, 3u, 3u, 3u}) {
        ageBackups();
        PreferenceStore store(m_dir.path());
        EXPECT_EQ(backups().size(), expected);
    }
    // Each backup is a whole database of its own.
    RawDb raw(backups().front());
    // integrity_check answers with a single row "ok" when it finds nothing wrong, so the
    // comparison also rules out a list of problems.
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(raw.query("SELECT value FROM prefs WHERE key = 'Coins'"), std::vector<std::string>{"1"});
}

// Each backup lags one session behind, because it is made at opening, before that session writes.
// The second start copies 100, the third copies 100 again and then stores 200, and the fourth
// copies 200 and then stores 300. So 300 exists in no backup, and reading 200 or 100 later tells
// which copy was restored.
TEST_F(StoreSafetyTest, ADamagedStoreComesBackFromTheNewestGoodBackup) {
    // Backups a day apart: the older ones hold 100 coins, the newest one 200, the store 300.
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 100);
    }
    { PreferenceStore store(m_dir.path()); }
    ageBackups();
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 200);
    }
    ageBackups();
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 300);
    }
    ASSERT_EQ(backups().size(), 3u);
    const auto damage = [&] {
        // The whole file becomes 4096 letters, which lacks the header SQLite expects, so it cannot
        // be opened as a database.
        std::ofstream out(m_dir.db(), std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    };

    damage();
    {
        PreferenceStore store(m_dir.path());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("Coins"), 200) << "the newest backup";
        EXPECT_TRUE(loggedLineContaining("restored the newest good backup"));
        EXPECT_EQ(asideCopies(m_dir.path()).size(), 1u) << "the damaged file is kept for a post-mortem";
    }

    // The newest backup damaged too: the one before it is used.
    {
        // The restore above added no backup, as the newest was under a day old. The front is
        // therefore still the copy with 200, and the next in line holds 100.
        std::ofstream out(backupsByAge().front(), std::ios::binary | std::ios::trunc);
        out << "garbage";
    }
    damage();
    engine::log::clear();
    {
        PreferenceStore store(m_dir.path());
        EXPECT_EQ(store.getInt("Coins"), 100);
        EXPECT_TRUE(loggedLineContaining("cannot be used either"));
    }

    // No good backup at all: a fresh store, as before.
    for (const fs::path& file : backups())
        fs::remove(file);
    damage();
    engine::log::clear();
    PreferenceStore store(m_dir.path());
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_TRUE(loggedLineContaining("started a fresh store"));
}

// A fresh store is started over damage only when no backup holds a save. Neither a newer backup that passes
// the check but holds nothing, nor a disk that fails while the good one is copied in, may start a fresh
// game whose daily backups then rotate the good one out.
TEST_F(StoreSafetyTest, AGoodBackupIsKeptUntilANewerGoodOneExists) {
    using testsupport::FailingDisk;
    {
        // The backup is requested directly and holds 700, while 750 is written afterwards to the
        // store alone. A later 700 can thus only have come from the backup.
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 700);
        std::string why;
        ASSERT_TRUE(store.backup(why)) << why;
        store.setInt("Coins", 750);
    }
    const auto damage = [&] {
        // Moves anything still in the write-ahead log into the main file and empties the log, so
        // that no committed pages outlive the overwrite. The temporary connection is closed at the
        // end of this statement, before the file is truncated.
        storetest::RawDb(m_dir.db()).query("PRAGMA wal_checkpoint(TRUNCATE)");
        std::ofstream(m_dir.db(), std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    };
    // Gives -1 for a database without the key, which keeps the backup with an empty table below
    // the 700 that counts as good.
    const auto savedCoins = [](const fs::path& file) {
        const auto rows = RawDb(file).query("SELECT value FROM prefs WHERE key = 'Coins'");
        return rows.empty() ? -1 : std::stoi(rows.front());
    };
    const auto aGoodBackupIsLeft = [&] {
        const auto all = backups();
        return std::any_of(all.begin(), all.end(), [&](const fs::path& b) { return savedCoins(b) >= 700; });
    };

    // A newer backup with the store's table and no value in it: the older good one is restored.
    const fs::path empty = m_dir.path() / "backups" / "prefs-29991231-235959.db";
    {
        // Built with plain SQLite, because the store makes no backup when it holds no values.
        // sqlite3_open creates the file.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(empty.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(
            raw,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    // The listing may put either file first, this one included. Both ways work: the result is a
    // minute past the good backup or a minute past this file's own later time, so it is the
    // newest.
    fs::last_write_time(empty, fs::last_write_time(backups().front()) + std::chrono::minutes(1));
    damage();
    {
        PreferenceStore store(m_dir.path());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("Coins"), 700);
        EXPECT_TRUE(loggedLineContaining("holds no saved game"));
        // Exists in the store alone, so the next restore has to give 700 again and not 710.
        store.setInt("Coins", 710);
    }

    // The disk fails while the backup is copied in: no fresh game, the backup played without saving, and
    // the next start finishes the restore.
    damage();
    // Armed after the damage, which itself goes through SQLite, and disarmed as soon as the store
    // is constructed. The failure therefore covers the opening and not the checks that follow.
    FailingDisk::get().arm(FailingDisk::Mode::FailFromThen, 1, SQLITE_IOERR_WRITE);
    {
        PreferenceStore store(m_dir.path());
        FailingDisk::get().disarm();
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(store.readOnly());
        EXPECT_EQ(store.getInt("Coins"), 700);
        EXPECT_FALSE(fs::exists(m_dir.db())) << "no fresh store beside the backups";
        EXPECT_TRUE(loggedLineContaining("tried again at the next start"));
    }
    ASSERT_TRUE(aGoodBackupIsLeft());

    // Three daily start-ups, each with progress: a backup with the save stays at every one.
    for (int day = 1; day <= 3; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        // Ageing before opening makes a new backup due on each of the days.
        ageBackups();
        PreferenceStore store(m_dir.path());
        EXPECT_TRUE(store.persistent());
        // Day 1 finishes the interrupted restore at 700 and then writes 701, day 2 starts from
        // 701, and so on. A fresh game would read 0 or a default and fail here.
        EXPECT_GE(store.getInt("Coins"), 700);
        store.setInt("Coins", 700 + day);
        EXPECT_TRUE(aGoodBackupIsLeft());
    }
    EXPECT_FALSE(fs::exists(m_dir.path() / "prefs.db.restoring"));
    EXPECT_FALSE(fs::exists(empty)) << "rotated out once newer good backups exist";
}

TEST_F(StoreSafetyTest, AnExportReadsBackExactly) {
    PreferenceStore store(m_dir.path());
    // The smallest 32-bit int, written as a subtraction because 2147483648 by itself does not fit
    // an int.
    store.setInt("Coins", -2147483647 - 1);
    store.setFloat("Sound", 0.1f);
    // JSON has no number for NaN or infinity, so these two values check that the export and its
    // reader agree on another form for them.
    store.setFloat("Odd", std::numeric_limits<float>::quiet_NaN());
    store.setFloat("Far", -std::numeric_limits<float>::infinity());
    // The quotes need escaping in JSON, and the last two bytes are one accented letter in UTF-8,
    // which must come back unchanged.
    store.setString("Name", "Rider \"one\" \xC3\xA9");
    std::string why;
    const auto entries = PreferenceStore::parseJson(store.dumpJson(), why);
    ASSERT_TRUE(entries) << why;
    const auto expected = store.entries();
    ASSERT_EQ(entries->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        // Compared by position, so the reader must also keep the order in which the store lists
        // its entries.
        EXPECT_EQ((*entries)[i].key, expected[i].key);
        // NaN is unequal to itself, so a plain comparison would fail on a correct round trip. For
        // that entry it is enough that both sides are NaN.
        if (const float* f = std::get_if<float>(&expected[i].value); f && std::isnan(*f))
            EXPECT_TRUE(std::isnan(std::get<float>((*entries)[i].value)));
        else
            EXPECT_TRUE((*entries)[i].value == expected[i].value);
    }
}

TEST_F(StoreSafetyTest, TheSaveReaderRefusesAnythingAnExportWouldNotHold) {
    struct Case {
        const char* name;
        // An owning string, since the deep nesting case is assembled at run time.
        std::string text;
        // A fragment that the reported reason must contain, so a text refused for the wrong cause
        // still fails the test.
        const char* why;
    };
    // Numbers sit just beyond a limit or far past it: 2147483648 is one more than the largest int,
    // 1e39 fits a double but not a float, which ends near 3.4e38, and 1.1e380 does not even fit a
    // double. The case without a type still has two fields, so counting fields alone would let it
    // through.
    const Case cases[] = {
        {"not JSON", "{\"Coins\": {\"type\": \"int\", \"value\": 5}", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"a list", "[1, 2]", "one JSON object of keys"},
        {"a bare value", "{\"Coins\": 5}", "key \"Coins\": each key needs an object"},
        {"an extra field", R"({"Coins": {"type": "int", "value": 5, "x": 1}})", "key \"Coins\""},
        {"no type", R"({"Coins": {"value": 5, "kind": "int"}})", "key \"Coins\""},
        {"unknown type", R"({"Coins": {"type": "blob", "value": 5}})", "type must be"},
        {"int as text", R"({"Coins": {"type": "int", "value": "500"}})", "whole number"},
        {"int with a fraction", R"({"Coins": {"type": "int", "value": 5.5}})", "whole number"},
        {"int past 32 bits", R"({"Coins": {"type": "int", "value": 2147483648}})", "past 32 bits"},
        {"huge int", R"({"Coins": {"type": "int", "value": 18446744073709551615}})", "past 32 bits"},
        {"float past range", R"({"Sound": {"type": "float", "value": 1e39}})", "past the float range"},
        {"number past a double", R"({"Sound": {"type": "float", "value": 1.1e380}})", "number overflow"},
        {"float as other text", R"({"Sound": {"type": "float", "value": "loud"}})", "must be a number"},
        {"string as number", R"({"Name": {"type": "string", "value": 5}})", "must be text"},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(PreferenceStore::parseJson(c.text, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

TEST_F(StoreSafetyTest, ReplacingTheStoreIsOneCommitAfterABackup) {
    PreferenceStore store(m_dir.path());
    store.setInt("Coins", 5);
    store.setInt("Old", 1);
    const auto commits = store.commitCount();
    std::string why;
    ASSERT_TRUE(store.replaceAll({{"Coins", 900}, {"Name", std::string("new")}}, why)) << why;
    // Changing Coins, adding Name and dropping Old together count as a single commit, so the file
    // cannot be left with half of the replacement.
    EXPECT_EQ(store.commitCount(), commits + 1);
    EXPECT_EQ(backups().size(), 1u) << "the store as it was is kept first";
    EXPECT_FALSE(store.hasKey("Old"));
    // Opened beside the live store, so the values are read from disk. The backup just made is
    // recent, so this start adds no second one.
    PreferenceStore reopened(m_dir.path());
    EXPECT_EQ(reopened.getInt("Coins"), 900);
    EXPECT_EQ(reopened.getString("Name"), "new");
    EXPECT_FALSE(reopened.hasKey("Old"));
    // Old is gone from the store but present here, which proves the copy was taken before the
    // replacement and not after it.
    RawDb raw(backups().front());
    EXPECT_EQ(raw.query("SELECT value FROM prefs WHERE key = 'Old'"), std::vector<std::string>{"1"});
}

} // namespace
