// The save under a failing disk, damaged files, a restore cut short, a second copy of the game and paths
// that are not what they seem: whatever happens, the store holds what the file holds and nothing that had
// been saved is lost.
#include "engine/core/log.h"
#include "engine/store/preference_store.h"
#include "tests/engine/store/failing_disk.h"
#include "tests/engine/store/store_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;
using storetest::loggedLineContaining;
using storetest::TempDir;
using testsupport::FailingDisk;

// Brings faults about in three ways: SQLite runs over FailingDisk, which fails or ends the process
// at a counted call; files and links are altered on disk; or a second process opens the same
// folder. The two tests that walk through fault points raise the number of the failing call by one
// per run and stop when a run ends without reaching it, so the number of calls need not be known.
// What the store holds is then compared with what a fresh store reads from the same folder. The
// disk and the file step hook are shared by the whole process, so the fixture resets them around
// each test.
class StoreFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setQuiet(true);
        engine::log::clear();
        // The first get() also registers the disk as SQLite's default VFS, so it has to run before
        // a test opens a store; connections opened earlier would not be counted.
        FailingDisk::get().disarm();
    }
    void TearDown() override {
        // Runs even when a failed ASSERT has left the test early with the disk still armed, which
        // the next test would otherwise inherit.
        FailingDisk::get().disarm();
        PreferenceStore::setFileStepHook(nullptr);
    }
    TempDir m_dir;
};

// A purchase as the shops make it: the coins, the item and the choice in one group.
void buy(PreferenceStore& store, int item, int price) {
    // Saves the three writes together when it goes out of scope. On the early return below it ends
    // with nothing written.
    auto group = store.group();
    const int coins = store.getInt("Coins");
    if (coins < price) return;
    store.setInt("Coins", coins - price);
    store.setInt("Car" + std::to_string(item), 1);
    store.setInt("SelectedBike", item);
}

constexpr int kStart = 1000;
// Together 500 of the 1000 coins, so the check in buy() never refuses a purchase and a missing
// item can only come from the fault.
constexpr int kPrices[] = {300, 200};

// Coins and items as the ledger must have them: the start less the price of every item owned.
void expectLedgerHolds(const PreferenceStore& store) {
    int spent = 0;
    for (int item = 0; item < 2; ++item)
        if (store.getInt("Car" + std::to_string(item)) == 1) spent += kPrices[item];
    // Holds for whichever purchases were saved: 1000 with none, 700 with the first, 800 with the
    // second, 500 with both. Coins taken without the item, or the item without the price, break
    // it.
    EXPECT_EQ(store.getInt("Coins"), kStart - spent);
}

TEST_F(StoreFaultsTest, AGroupThatCannotBeSavedLeavesTheStoreAsTheFileHasIt) {
    struct Fault {
        const char* name;
        FailingDisk::Mode mode;
        int error;
        const char* reason; // as the log must give it
    };
    // After a single failure the second purchase can still be saved; in the other mode each later
    // counted call fails as well. The reasons are parts of SQLite's own texts for the two errors.
    const Fault faults[] = {
        {"a full disk once", FailingDisk::Mode::FailOnce, SQLITE_FULL, "disk is full"},
        {"a full disk from then on", FailingDisk::Mode::FailFromThen, SQLITE_FULL, "disk is full"},
        {"an I/O error once", FailingDisk::Mode::FailOnce, SQLITE_IOERR_WRITE, "I/O error"},
        {"an I/O error from then on", FailingDisk::Mode::FailFromThen, SQLITE_IOERR_WRITE, "I/O error"},
    };
    int points = 0;
    for (const Fault& fault : faults) {
        // Every write, sync and truncate of the two purchases in turn, until a run meets no fault.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            TempDir dir;
            { PreferenceStore(dir.path()).setInt("Coins", kStart); }
            engine::log::clear();
            bool failed = false;
            {
                PreferenceStore store(dir.path());
                // Armed once the store is open, so call 1 is the first of the purchases and not
                // one made while opening.
                FailingDisk::get().arm(fault.mode, at, fault.error);
                buy(store, 0, kPrices[0]);
                // Asked after each purchase, so a failed first one is remembered even if the
                // second is saved.
                failed = failed || store.savingFails();
                buy(store, 1, kPrices[1]);
                failed = failed || store.savingFails();
                // Read before disarm(), which goes through arm() and sets the count back to 0.
                const int calls = FailingDisk::get().calls();
                FailingDisk::get().disarm();
                expectLedgerHolds(store);
                // What the game goes on with is what the next start reads.
                PreferenceStore reopened(dir.path());
                // Equal sizes, and each key of the file found in the store with the same value,
                // together mean the two hold the same set. getInt is enough because these keys are
                // all ints.
                EXPECT_EQ(reopened.entries().size(), store.entries().size());
                for (const auto& entry : reopened.entries()) {
                    ASSERT_TRUE(store.hasKey(entry.key)) << entry.key;
                    EXPECT_EQ(store.getInt(entry.key), reopened.getInt(entry.key)) << entry.key;
                }
                // If the purchases make 8 calls, the run with at = 9 counts only 8 and ends the
                // loop, without being counted as a fault point.
                if (calls < at) break; // the fault was never met: every call has been tried
            }
            ++points;
            // Read once more after the first store has closed, since closing may itself write to
            // the file.
            PreferenceStore after(dir.path());
            expectLedgerHolds(after);
            if (failed) {
                EXPECT_TRUE(loggedLineContaining(fault.reason));
                // SQLite may roll back by itself after such an error. A ROLLBACK sent after that
                // fails with this text, which must not hide the real reason.
                EXPECT_FALSE(loggedLineContaining("no transaction is active"));
                // SQLite's text for success, which is what a log gets when it asks for the message
                // after a later call has replaced the error.
                EXPECT_FALSE(loggedLineContaining("not an error"));
            }
        }
    }
    // Without the failing disk under the store no call would be counted, each loop would end in
    // its first run and the test would pass having tried nothing.
    EXPECT_GE(points, 8);
    RecordProperty("fault points", points);
}

// Files SQLite opens without complaint, or that it rejects, none of which holds the save.
struct Damage {
    const char* name;
    // Gets the path of a save that is closed and has a backup beside it.
    void (*make)(const fs::path& db);
};
const Damage kDamages[] = {
    {"an empty file", [](const fs::path& db) { std::ofstream(db, std::ios::trunc); }},
    {"another program's database",
     [](const fs::path& db) {
         // Removed first, or the notes table would be added to the save itself.
         fs::remove(db);
         sqlite3* raw = nullptr;
         sqlite3_open(db.c_str(), &raw);
         sqlite3_exec(raw, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(raw);
     }},
    {"a damaged header byte",
     [](const fs::path& db) {
         // Opening for both reading and writing keeps the contents, so a single byte changes. Byte
         // 5 lies in the text that marks a file as an SQLite database.
         std::fstream file(db, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(5);
         file.put('\xff');
     }},
    {"a damaged table page",
     [](const fs::path& db) {
         std::fstream file(db, std::ios::binary | std::ios::in | std::ios::out);
         // With SQLite's default pages of 4096 bytes this is in the second page, so the file
         // header stays intact and does not give the damage away.
         file.seekp(4096 + 3);
         file.put('\x7f');
     }},
};

TEST_F(StoreFaultsTest, ASaveThatHoldsNoSaveIsDamageAndComesBackFromTheBackup) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        TempDir dir;
        {
            PreferenceStore store(dir.path());
            store.setInt("Coins", 700);
            store.setInt("First", 1);
            std::string why;
            ASSERT_TRUE(store.backup(why)) << why;
            // Written after the backup, so the value read later shows its source: 700 is the
            // backup, 750 the old save and 0 a fresh start.
            store.setInt("Coins", 750);
        }
        // The file checkpointed whole, so the damage is not undone by a WAL beside it.
        { storetest::RawDb(dir.db()).query("PRAGMA wal_checkpoint(TRUNCATE)"); }
        damage.make(dir.db());
        engine::log::clear();
        {
            PreferenceStore store(dir.path());
            EXPECT_TRUE(store.persistent());
            EXPECT_EQ(store.getInt("Coins"), 700) << "the backup, not a fresh game";
            EXPECT_EQ(storetest::asideCopies(dir.path()).size(), 1u);
            int warnings = 0;
            for (const auto& line : engine::log::lines()) {
                // Only lines that name the save are counted; others may be logged freely.
                if (line.find("prefs.db") == std::string::npos) continue;
                ++warnings;
                EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
            }
            EXPECT_EQ(warnings, 1) << "one line for the damage and the restore";
        }
        // A second start shows that the restored save is in the file and not just in memory.
        PreferenceStore again(dir.path());
        EXPECT_EQ(again.getInt("Coins"), 700);
    }
}

TEST_F(StoreFaultsTest, ARestoreKilledAtAnyStepIsFinishedByTheNextStart) {
    int points = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at step " + std::to_string(at));
        TempDir dir;
        {
            PreferenceStore store(dir.path());
            store.setInt("Coins", 640);
            std::string why;
            ASSERT_TRUE(store.backup(why)) << why;
        }
        // Overwrites the save with text that is no database, so the next opening has to restore
        // from the backup.
        std::ofstream(dir.db(), std::ios::trunc) << std::string(4096, 'x');
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Armed in the child only. After the fork it has its own copy of the disk's state, so
            // the parent's store below runs without faults.
            FailingDisk::get().arm(FailingDisk::Mode::Kill, at);
            // Counts the store's own file steps along with SQLite's calls, so a kill can also land
            // there. The result can be dropped: in Kill mode step() either ends the process or
            // returns false.
            PreferenceStore::setFileStepHook([] { FailingDisk::get().step(); });
            // The restore runs inside this constructor. The _exit(0) that follows skips closing
            // the store, so closing is not among the kill points.
            PreferenceStore store(dir.path());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Both ways out are exits: status 3 from the disk's kill and 0 at the end. Death by a
        // signal would be a crash.
        ASSERT_TRUE(WIFEXITED(status));
        PreferenceStore store(dir.path());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("Coins"), 640);
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.db.restoring"));
        // Comes after the checks, so the run that was not stopped is checked as well.
        if (WEXITSTATUS(status) == 0) break; // the restore ran to its end without being stopped
        ++points;
    }
    EXPECT_GE(points, 5);
    RecordProperty("kill points", points);
}

TEST_F(StoreFaultsTest, ASecondCopyOfTheGamePlaysTheSaveWithoutWritingIt) {
    { PreferenceStore(m_dir.path()).setInt("Coins", 100); }
    // The two pipes fix the order: ready says that the first copy has the save open, done that the
    // second has tried to write. The byte sent means nothing.
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        PreferenceStore store(m_dir.path());
        char c = 0;
        const bool mine = store.persistent() && !store.readOnly();
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        // Waits here with the store open, so the second copy meets a save that is in use.
        if (::read(done[0], &c, 1) != 1) ::_exit(1);
        store.setInt("Coins", 900); // the race won in the first copy
        ::_exit(mine ? 0 : 1);
    }
    char c = 0;
    // Keeps the parent from opening the save first, which would swap the roles.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        PreferenceStore second(m_dir.path());
        EXPECT_TRUE(second.readOnly());
        EXPECT_EQ(second.getInt("Coins"), 100);
        EXPECT_TRUE(loggedLineContaining("in use by another copy of the game"));
        second.setInt("Coins", 5); // a purchase from the stale balance
        ASSERT_EQ(::write(done[1], &c, 1), 1);
        int status = 0;
        // The first copy saves its 900 while the second is still open, so a read-only copy must
        // not hold it up.
        ASSERT_EQ(::waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first copy writes its save";
    }
    PreferenceStore after(m_dir.path());
    EXPECT_FALSE(after.readOnly());
    // 900 is the first copy's write; 5 would mean that the second copy reached the file, 100 that
    // neither did.
    EXPECT_EQ(after.getInt("Coins"), 900);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST_F(StoreFaultsTest, ASymlinkLoopIsOneLineAndNeverAThrow) {
    const fs::path loop = m_dir.path() / "loop";
    // A link to itself never resolves, and std::filesystem calls without an error_code throw on
    // it.
    fs::create_symlink(loop, loop);
    fs::create_symlink(m_dir.path() / "prefs.db", m_dir.path() / "prefs.db");
    // In turn: a good folder whose prefs.db is the loop, a folder that is the loop, and a folder
    // below the loop.
    for (const fs::path& folder : {m_dir.path(), loop, loop / "deeper"}) {
        SCOPED_TRACE(folder.string());
        engine::log::clear();
        PreferenceStore store(folder);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(loggedLineContaining("kept in memory only"));
        store.setInt("Coins", 3);
        EXPECT_EQ(store.getInt("Coins"), 3);
    }
}

TEST_F(StoreFaultsTest, TheStoreKnowsItsOwnFilesByInode) {
    {
        PreferenceStore store(m_dir.path());
        store.setInt("Coins", 1);
        std::string why;
        ASSERT_TRUE(store.backup(why));
    }
    const fs::path backup = fs::directory_iterator(m_dir.path() / "backups")->path();
    // A hard link is a second name for the same inode, so comparing paths would take it for a
    // different file.
    fs::create_hard_link(m_dir.db(), m_dir.path() / "other-name");
    fs::create_symlink(backup, m_dir.path() / "link");
    std::ofstream(m_dir.path() / "export.json") << "{}";
    const struct {
        fs::path file;
        bool store;
    } cases[] = {
        {m_dir.db(), true},
        {m_dir.path() / "other-name", true},
        {m_dir.path() / "." / "prefs.db", true},
        {backup, true},
        {m_dir.path() / "link", true},
        {m_dir.path() / "export.json", false},
        {m_dir.path() / "missing.json", false},
    };
    // Asked with no store open. The missing file has no inode to compare and must simply give
    // false.
    for (const auto& c : cases)
        EXPECT_EQ(PreferenceStore::isStoreFile(m_dir.path(), c.file), c.store) << c.file;
}

} // namespace
