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
std::function<void()> g_fileStep;

void fileStep() {
    if (g_fileStep) g_fileStep();
}
constexpr auto kBackupInterval = std::chrono::hours(24);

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
// the mark and no store finishes the restore (see finishInterruptedRestore).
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
    const std::string from = restoreNewestBackup();
    fileStep();
    std::error_code ec;
    fs::remove(mark, ec);
    log::warning(
        "Preferences store " + m_path.string() + " could not be used (" + why + "); moved it aside to " +
        aside.string() +
        (from.empty() ? " and started a fresh store" : " and restored the newest good backup " + from));
    return open(why);
}

void PreferenceStore::finishInterruptedRestore() {
    const fs::path mark = withSuffix(m_path, ".restoring");
    if (!pathExists(mark)) return;
    if (!pathExists(m_path)) {
        // The damaged file went aside and the copy never landed. Side files left here are the damaged
        // store's: a new database must not replay them.
        std::error_code ec;
        for (const char* suffix : {"-wal", "-shm"}) {
            fileStep();
            fs::remove(withSuffix(m_path, suffix), ec);
        }
        const std::string from = restoreNewestBackup();
        log::warning("Preferences store " + m_path.string() + ": finished a restore that was cut short" +
                     (from.empty() ? ", with no good backup: starting a fresh store" : ", from " + from));
    }
    fileStep();
    std::error_code ec;
    fs::remove(mark, ec);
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
    if (m_values.empty()) return; // nothing worth keeping yet
    const std::vector<fs::path> backups = backupsNewestFirst(backupDirectory());
    std::error_code ec;
    if (!backups.empty() &&
        fs::file_time_type::clock::now() - fs::last_write_time(backups.front(), ec) < kBackupInterval)
        return;
    std::string why;
    if (!backup(why))
        log::warning("Preferences store " + m_path.string() + ": could not make a backup (" + why + ")");
}

std::string PreferenceStore::restoreNewestBackup() {
    for (const fs::path& candidate : backupsNewestFirst(backupDirectory())) {
        sqlite3* db = nullptr;
        std::string verdict;
        std::string why;
        std::string hasTable;
        bool good =
            sqlite3_open_v2(candidate.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            run(db, "PRAGMA integrity_check(1)", &verdict) == SQLITE_OK && verdict == "ok" &&
            run(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &hasTable) == SQLITE_OK &&
            hasTable != "0" && load(db, why);
        m_values.clear(); // only a test read: open() loads the restored file again
        if (good) good = copyDatabase(db, m_path, why);
        sqlite3_close_v2(db);
        if (good) return candidate.string();
        log::warning("Preferences store " + m_path.string() + ": the backup " + candidate.string() +
                     " cannot be used either" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return {};
}

} // namespace engine
