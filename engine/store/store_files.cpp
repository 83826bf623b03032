// The save store's files beside the database: damaged copies moved aside, and the backups folder — a copy
// a day through SQLite's backup API, the newest few kept, the newest good one restored over damage.
#include "engine/core/log.h"
#include "engine/store/preference_store.h"
#include "engine/store/sqlite_helpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace engine {
namespace fs = std::filesystem;
using namespace store_detail;

namespace store_detail {
std::string timeStamp() {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return stamp;
}
} // namespace store_detail

namespace {

constexpr int kBackupsKept = 3;
constexpr auto kBackupInterval = std::chrono::hours(24);

// Tests stop the process here, before each rename or removal of a restore (see setFileStepHook).
std::function<void()> g_fileStep;

void fileStep() {
    if (g_fileStep) g_fileStep();
}

// A name beside `base` that no file (nor its SQLite side files) has yet: base, base-2, base-3, ...
fs::path unusedName(const std::string& base, std::string_view ending) {
    fs::path candidate = base + std::string(ending);
    for (int n = 2; pathExists(candidate) || pathExists(withSuffix(candidate, "-wal")) ||
                    pathExists(withSuffix(candidate, "-shm"));
         ++n)
        candidate = base + "-" + std::to_string(n) + std::string(ending);
    return candidate;
}

// The backups, newest first by modification time (then by name, which holds the time too).
std::vector<fs::path> backupsNewestFirst(const fs::path& folder) {
    struct Found {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("prefs-") || !name.ends_with(".db") || !it->is_regular_file(ec)) continue;
        found.push_back({it->path(), it->last_write_time(ec)});
    }
    // Names of one second run prefs-T.db, prefs-T-2.db, ...: the longer name is the later one.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.time != b.time) return a.time > b.time;
        const std::string x = a.path.filename().string();
        const std::string y = b.path.filename().string();
        return x.size() != y.size() ? x.size() > y.size() : x > y;
    });
    std::vector<fs::path> paths;
    for (Found& f : found)
        paths.push_back(std::move(f.path));
    return paths;
}

// Copies a whole database from `source` into a new file at `target`, written beside it first and renamed
// into place, so a half-made copy never stands under the real name. The copy gets a rollback journal:
// one self-contained file, with no WAL that a later move could leave behind.
bool copyDatabase(sqlite3* source, const fs::path& target, std::string& why) {
    const fs::path partial = withSuffix(target, ".partial");
    std::error_code ec;
    fs::remove(partial, ec);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* job = sqlite3_backup_init(copy, "main", source, "main");
        if (job == nullptr) {
            rc = sqlite3_errcode(copy);
        } else {
            sqlite3_backup_step(job, -1);
            rc = sqlite3_backup_finish(job);
        }
        if (rc == SQLITE_OK) rc = run(copy, "PRAGMA journal_mode=DELETE");
    }
    why = rc == SQLITE_OK ? "" : (copy != nullptr ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    sqlite3_close_v2(copy);
    if (rc == SQLITE_OK) {
        fileStep();
        fs::rename(partial, target, ec);
        if (!ec) return true;
        why = ec.message();
    }
    fs::remove(partial, ec);
    return false;
}

} // namespace

// The WAL and shared-memory files travel with the database: a stale WAL next to a fresh database would be
// replayed into it. The copy keeps SQLite's naming so it can still be opened for a post-mortem.
bool store_detail::moveAside(const fs::path& file, fs::path& aside, std::string& why) {
    aside = unusedName(file.string() + ".corrupt-" + timeStamp(), "");
    std::error_code ec;
    fileStep();
    fs::rename(file, aside, ec);
    if (ec) {
        why = "could not rename it: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = withSuffix(file, suffix);
        if (!pathExists(side)) continue;
        fileStep();
        fs::rename(side, withSuffix(aside, suffix), ec);
        if (ec && !fs::remove(side, ec)) {
            why = "could not move " + side.string() + " out of the way: " + ec.message();
            return false;
        }
    }
    return true;
}

void PreferenceStore::setFileStepHook(std::function<void()> hook) {
    g_fileStep = std::move(hook);
}

// A restore in steps a kill may come between: a mark is left first, the damaged file goes aside, the
// backup is copied in beside the store and renamed into place, and the mark goes last. A start that finds
// the mark and no store finishes the restore (see finishInterruptedRestore). A restore that cannot be
// finished now (the copy fails, a backup cannot be read) leaves the mark too: a fresh store is started
// only when no backup holds a save, so a good backup is never rotated out by a game begun over it.
PreferenceStore::OpenResult PreferenceStore::replaceDamaged(std::string& why) {
    const fs::path mark = withSuffix(m_path, ".restoring");
    fileStep();
    if (std::FILE* f = std::fopen(mark.c_str(), "w")) std::fclose(f);
    fs::path aside;
    std::string moveWhy;
    if (!moveAside(m_path, aside, moveWhy)) {
        std::error_code ec;
        fs::remove(mark, ec);
        why += "; " + moveWhy;
        return OpenResult::Damaged;
    }
    const Restore restore = restoreNewestBackup();
    const std::string damage = "Preferences store " + m_path.string() + " could not be used (" + why +
                               "); moved it aside to " + aside.string();
    if (restore.pending) {
        playRestorePending(damage, restore);
        return OpenResult::RestorePending;
    }
    fileStep();
    std::error_code ec;
    fs::remove(mark, ec);
    log::warning(damage + (restore.from.empty() ? " and started a fresh store"
                                                : " and restored the newest good backup " + restore.from));
    return open(why);
}

PreferenceStore::OpenResult PreferenceStore::finishInterruptedRestore() {
    const fs::path mark = withSuffix(m_path, ".restoring");
    if (!pathExists(mark)) return OpenResult::Ok;
    if (!pathExists(m_path)) {
        // The damaged file went aside and the copy never landed. Side files left here are the damaged
        // store's: a new database must not replay them.
        std::error_code ec;
        for (const char* suffix : {"-wal", "-shm"}) {
            fileStep();
            fs::remove(withSuffix(m_path, suffix), ec);
        }
        const Restore restore = restoreNewestBackup();
        const std::string cut = "Preferences store " + m_path.string() + ": a restore was cut short";
        if (restore.pending) {
            playRestorePending(cut, restore);
            return OpenResult::RestorePending;
        }
        log::warning(cut + (restore.from.empty() ? " and no backup holds a save: starting a fresh store"
                                                 : "; finished it from " + restore.from));
    }
    fileStep();
    std::error_code ec;
    fs::remove(mark, ec);
    return OpenResult::Ok;
}

// The restore mark stays, so the next start tries again; meanwhile the game plays from the backup's values
// when they could be read (nothing is saved), from nothing otherwise.
void PreferenceStore::playRestorePending(const std::string& what, const Restore& restore) {
    m_readOnly = true;
    log::warning(what + "; the backup " + restore.from + " could not be put in place (" + restore.why +
                 (m_values.empty() ? "): playing without a save" : "): playing from it without saving") +
                 ", and the restore is tried again at the next start");
}

bool PreferenceStore::isStoreFile(const fs::path& directory, const fs::path& candidate) {
    struct stat target {};
    if (directory.empty() || ::stat(candidate.c_str(), &target) != 0) return false;
    const auto same = [&](const fs::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
               info.st_ino == target.st_ino;
    };
    const fs::path store = directory / "prefs.db";
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"})
        if (same(withSuffix(store, suffix))) return true;
    std::error_code ec;
    for (fs::directory_iterator it(directory / "backups", ec), end; !ec && it != end; it.increment(ec))
        if (same(it->path())) return true;
    return false;
}

fs::path PreferenceStore::backupDirectory() const {
    return m_path.empty() ? fs::path() : m_path.parent_path() / "backups";
}

bool PreferenceStore::backup(std::string& why) {
    if (m_db == nullptr) {
        why = m_readOnly ? "the store cannot be written" : "the store is not on disk";
        return false;
    }
    if (m_groupDepth > 0) {
        why = "a group of writes is still open";
        return false;
    }
    // An empty store has nothing to keep, and its copy would push a good backup out of the newest few.
    if (m_values.empty()) return true;
    const fs::path folder = backupDirectory();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        why = "could not create " + folder.string() + ": " + ec.message();
        return false;
    }
    if (!copyDatabase(m_db, unusedName((folder / "prefs-").string() + timeStamp(), ".db"), why)) return false;
    const std::vector<fs::path> backups = backupsNewestFirst(folder);
    for (std::size_t i = kBackupsKept; i < backups.size(); ++i)
        fs::remove(backups[i], ec);
    return true;
}

void PreferenceStore::backupIfDue() {
    const std::vector<fs::path> backups = backupsNewestFirst(backupDirectory());
    std::error_code ec;
    if (!backups.empty() &&
        fs::file_time_type::clock::now() - fs::last_write_time(backups.front(), ec) < kBackupInterval)
        return;
    std::string why;
    if (!backup(why))
        log::warning("Preferences store " + m_path.string() + ": could not make a backup (" + why + ")");
}

// Each backup, newest first, is one of three: usable (whole, with the store's table and at least one
// value), damaged (fails the check, holds no save, cannot be opened), or unreadable for now (busy, an I/O
// error while checking it), which says nothing about it. Only when every backup is damaged is there
// nothing to restore.
PreferenceStore::Restore PreferenceStore::restoreNewestBackup() {
    Restore unreadable;
    for (const fs::path& candidate : backupsNewestFirst(backupDirectory())) {
        sqlite3* db = nullptr;
        std::string verdict;
        std::string why;
        std::string hasTable;
        int rc = sqlite3_open_v2(candidate.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (rc == SQLITE_OK) rc = run(db, "PRAGMA integrity_check(1)", &verdict);
        if (rc == SQLITE_OK && verdict == "ok")
            rc = run(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &hasTable);
        bool good = rc == SQLITE_OK && verdict == "ok" && hasTable != "0";
        if (good && !load(db, why)) rc = sqlite3_errcode(db);
        if (good && rc == SQLITE_OK && m_values.empty()) why = "it holds no saved game";
        good = good && rc == SQLITE_OK && !m_values.empty();
        if (rc != SQLITE_OK) why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (!verdict.empty() && verdict != "ok") why = integrityReason(verdict);
        if (good) {
            // Kept until the copy lands: a restore that cannot finish plays from them meanwhile.
            std::string copyWhy;
            const bool copied = copyDatabase(db, m_path, copyWhy);
            sqlite3_close_v2(db);
            if (!copied) return {candidate.string(), copyWhy, true};
            m_values.clear(); // open() loads the restored file again
            return {candidate.string(), {}, false};
        }
        // A busy file or failing I/O may read fine next time; one that cannot be opened at all never will.
        const bool unsure = isTransient(rc) || (rc & 0xff) == SQLITE_IOERR;
        if (unsure && unreadable.from.empty()) unreadable = {candidate.string(), why, true};
        sqlite3_close_v2(db);
        m_values.clear();
        log::warning("Preferences store " + m_path.string() + ": the backup " + candidate.string() +
                     " cannot be used either" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return unreadable;
}

} // namespace engine
