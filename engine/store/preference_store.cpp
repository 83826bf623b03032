// The save store on SQLite: one WAL-journalled table of (key, type, value) rows mirrored by an in-memory
// map. Each changed value is one autocommit INSERT OR REPLACE, and a group's writes one transaction, so a
// crash keeps every write that returned and never leaves half of one; an unchanged value never reaches
// SQLite at all.
#include "engine/store/preference_store.h"

#include "engine/core/log.h"
#include "engine/store/sqlite_helpers.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;
using namespace store_detail;

namespace {

constexpr const char* kFileName = "prefs.db";
// Only one copy of the game writes a save (see lockForWriting), so a wait is a reader's checkpoint at
// most: short, and a purchase is never held up for long by anything else that opened the file.
constexpr int kBusyTimeoutMs = 100;
constexpr const char* kTypeNames[] = {"int", "float", "string"};
constexpr const char* kTypeArticles[] = {"an int", "a float", "a string"};
constexpr std::size_t kSkippedNamed = 10;
constexpr const char* kGroupName = "a group of writes";

// sqlite3_bind_text takes a null pointer as SQL NULL, and an empty string_view may well have one.
const char* textData(std::string_view text) {
    return text.empty() ? "" : text.data();
}

bool fitsSqliteLength(std::string_view text) {
    return text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

const char* storageClassName(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "NULL";
    }
}

// "file:" URI of a path, for the read-only fallbacks: %, ? and # would otherwise end the path early.
std::string fileUri(const fs::path& path, std::string_view query) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri.append(query);
}

} // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(const fs::path& directory) {
    if (directory.empty()) {
        log::error("Preferences: no directory for the store; preferences are kept in memory only");
        return;
    }
    std::error_code ec;
    fs::create_directories(directory, ec);
    m_path = directory / kFileName;

    std::string why;
    OpenResult result = OpenResult::Unwritable;
    const bool mine = lockForWriting();
    if (mine) {
        result = finishInterruptedRestore();
        if (result == OpenResult::Ok) result = open(why);
        if (result == OpenResult::Damaged && pathExists(m_path)) result = replaceDamaged(why);
        if (result == OpenResult::RestorePending) return; // said, and played without saving
    }
    if (!mine || result == OpenResult::Unwritable || result == OpenResult::Transient) {
        std::string readWhy;
        if (openReadOnly(readWhy)) {
            if (!mine)
                log::warning("Preferences store " + m_path.string() +
                             " is in use by another copy of the game; playing without saving");
            else
                log::warning("Preferences store " + m_path.string() + " cannot be written (" + why +
                             "); playing from the saved data, but progress cannot be saved");
            return;
        }
        if (!mine) why = "it is in use by another copy of the game";
        if (!readWhy.empty()) why += "; reading it: " + readWhy;
        result = OpenResult::Unwritable;
    }
    if (result != OpenResult::Ok) {
        log::error("Preferences store " + m_path.string() + " could not be opened (" + why +
                   "); preferences are kept in memory only");
        m_path.clear();
        return;
    }
    backupIfDue();
}

// One copy of the game writes a save at a time: a lock on a file beside it, held while the store is open
// and let go by the system however the process ends. A folder where no lock can be taken is no sign of a
// second copy; whether it can be written is told by opening the store.
bool PreferenceStore::lockForWriting() {
    const fs::path lockPath = withSuffix(m_path, ".lock");
    m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (m_lockFd < 0) return true;
    struct stat info {};
    if (::fstat(m_lockFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return true;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    ::close(m_lockFd);
    m_lockFd = -1;
    return !held;
}

PreferenceStore::~PreferenceStore() {
    close();
    if (m_lockFd >= 0) ::close(m_lockFd);
}

PreferenceStore::OpenResult PreferenceStore::open(std::string& why) {
    const auto fail = [&](int rc) {
        why = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        close();
        m_values.clear();
        if (isTransient(rc)) return OpenResult::Transient;
        return isUnwritable(rc) ? OpenResult::Unwritable : OpenResult::Damaged;
    };
    const bool exists = pathExists(m_path);
    std::error_code ec;
    const fs::file_status status = fs::status(m_path, ec);
    if (exists && ec) { // a symlink loop, say: nothing to read, nothing to move
        why = ec.message();
        return OpenResult::Unwritable;
    }
    if (exists && !fs::is_regular_file(status)) {
        why = "it is not a file";
        return OpenResult::Damaged;
    }
    // A file that SQLite would take for a new database holds no save: an empty one is damage too.
    if (exists && fs::file_size(m_path, ec) == 0 && !ec) {
        why = "it is empty";
        return OpenResult::Damaged;
    }
    // Asked first, so a save we may only read is never touched (root passes this unless the disk is
    // read-only; SQLite's own errors below catch the rest).
    const fs::path folder = m_path.parent_path();
    if ((exists && ::access(m_path.c_str(), W_OK) != 0) || ::access(folder.c_str(), W_OK) != 0) {
        why = std::string(std::strerror(errno));
        return OpenResult::Unwritable;
    }

    int rc = sqlite3_open_v2(m_path.c_str(), &m_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    // The store is small, so the full check costs little and also replays a WAL left by a crash.
    std::string verdict;
    if ((rc = run(m_db, "PRAGMA integrity_check(1)", &verdict)) != SQLITE_OK) return fail(rc);
    if (verdict != "ok") {
        close();
        m_values.clear();
        why = integrityReason(verdict);
        return OpenResult::Damaged;
    }

    // Read what is there before changing anything, so a file we cannot use is moved aside untouched.
    std::string hasTable;
    if ((rc = run(m_db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &hasTable)) != SQLITE_OK)
        return fail(rc);
    if (exists && hasTable == "0") { // another program's database, or one whose header was damaged
        close();
        why = "it holds no saved game";
        return OpenResult::Damaged;
    }
    if (hasTable != "0" && !load(m_db, why)) {
        rc = sqlite3_errcode(m_db);
        close();
        m_values.clear();
        if (isTransient(rc)) return OpenResult::Transient;
        return isUnwritable(rc) ? OpenResult::Unwritable : OpenResult::Damaged;
    }

    // From here on the data has been read whole: whatever fails now is about writing, never damage.
    const auto failWriting = [&](int code) {
        const OpenResult result = fail(code);
        return result == OpenResult::Transient ? result : OpenResult::Unwritable;
    };
    // The table first, in the file's very first write: a kill never leaves a database without it.
    if ((rc = run(m_db, "CREATE TABLE IF NOT EXISTS prefs ("
                        "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID")) !=
        SQLITE_OK)
        return failWriting(rc);
    std::string mode;
    if ((rc = run(m_db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return failWriting(rc);
    if (mode != "wal") {
        // Still crash-safe with a rollback journal, only slower per write.
        log::warning("Preferences store " + m_path.string() + " runs with journal mode '" + mode +
                     "' instead of WAL");
    }
    // In WAL mode NORMAL syncs only at checkpoints: a crash of the game loses nothing that was committed,
    // a power cut may lose the last writes but never corrupts the file.
    if ((rc = run(m_db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failWriting(rc);
    rc = sqlite3_prepare_v3(m_db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
    if (rc != SQLITE_OK) return failWriting(rc);
    return OpenResult::Ok;
}

bool PreferenceStore::openReadOnly(std::string& why) {
    std::error_code ec;
    if (!fs::is_regular_file(m_path, ec)) return false;
    // A WAL database opens read-only when its side files exist or can be made; where neither holds there
    // is no WAL to replay either, and "immutable" reads the file as it stands.
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        std::string verdict;
        std::string hasTable;
        bool good =
            sqlite3_open_v2(fileUri(m_path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK &&
            sqlite3_busy_timeout(db, kBusyTimeoutMs) == SQLITE_OK &&
            run(db, "PRAGMA integrity_check(1)", &verdict) == SQLITE_OK && verdict == "ok" &&
            run(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &hasTable) == SQLITE_OK &&
            (hasTable == "0" || load(db, why));
        if (!good && why.empty()) why = db != nullptr ? sqlite3_errmsg(db) : "cannot open it";
        if (!good && !verdict.empty() && verdict != "ok") why = integrityReason(verdict);
        sqlite3_close_v2(db);
        if (good) {
            m_readOnly = true;
            return true;
        }
        m_values.clear();
    }
    return false;
}

void PreferenceStore::close() {
    sqlite3_finalize(m_upsert);
    m_upsert = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool PreferenceStore::load(sqlite3* db, std::string& why) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    // Rows the game did not write (an edited file) are skipped rather than guessed at, and named.
    std::vector<std::string> skipped;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int keyType = sqlite3_column_type(statement, 0);
        std::string key = columnText(statement, 0);
        const std::string type = columnText(statement, 1);
        const int valueType = sqlite3_column_type(statement, 2);
        const auto skip = [&](std::string reason) {
            const std::string name = keyType == SQLITE_TEXT
                                         ? "\"" + key + "\""
                                         : "a key stored as " + std::string(storageClassName(keyType));
            skipped.push_back(name + " (" + reason + ")");
        };
        if (keyType != SQLITE_TEXT) {
            skip("type \"" + type + "\"");
        } else if (type == "int" && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(statement, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                skip("int " + std::to_string(v) + " is past 32 bits");
                continue;
            }
            m_values.insert_or_assign(std::move(key), Value(std::in_place_index<0>, static_cast<int>(v)));
        } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_NULL)) {
            // SQLite turns a bound NaN into NULL, so NULL is how a NaN comes back.
            const double v = valueType == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                      : sqlite3_column_double(statement, 2);
            if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
                skip("float " + std::to_string(v) + " is past the float range");
                continue;
            }
            m_values.insert_or_assign(std::move(key), Value(std::in_place_index<1>, static_cast<float>(v)));
        } else if (type == "string" && valueType == SQLITE_TEXT) {
            m_values.insert_or_assign(std::move(key),
                                      Value(std::in_place_index<2>, columnText(statement, 2)));
        } else {
            skip("type \"" + type + "\" with " + storageClassName(valueType) + " value");
        }
    }
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return false;
    if (!skipped.empty()) {
        std::string named;
        for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamed; ++i)
            named += (i == 0 ? "" : ", ") + skipped[i];
        if (skipped.size() > kSkippedNamed)
            named += " and " + std::to_string(skipped.size() - kSkippedNamed) + " more";
        log::warning("Preferences store " + m_path.string() + ": skipped " + std::to_string(skipped.size()) +
                     " entries that could not be read: " + named);
    }
    return true;
}

const PreferenceStore::Value* PreferenceStore::find(std::string_view key, std::size_t wantedType) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return nullptr;
    if (it->second.index() == wantedType) return &it->second;
    // Said once per key: the every-frame reads would otherwise fill the log.
    if (!m_typeWarned.contains(key)) {
        m_typeWarned.emplace(key);
        log::warning("Preferences: \"" + std::string(key) + "\" holds " + kTypeArticles[it->second.index()] +
                     ", not " + kTypeArticles[wantedType] + "; reading the default instead");
    }
    return nullptr;
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    const Value* v = find(key, 0);
    return v != nullptr ? std::get<0>(*v) : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    const Value* v = find(key, 1);
    return v != nullptr ? std::get<1>(*v) : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = find(key, 2);
    return v != nullptr ? std::get<2>(*v) : std::string(defaultValue);
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

std::optional<PreferenceStore::Type> PreferenceStore::typeOf(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return static_cast<Type>(it->second.index());
}

std::vector<PreferenceStore::Entry> PreferenceStore::entries() const {
    std::vector<Entry> all;
    all.reserve(m_values.size());
    for (const auto& [key, value] : m_values)
        all.push_back({key, value});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return all;
}

namespace {
PreferenceStore* g_current = nullptr;
} // namespace

PreferenceStore& PreferenceStore::current() {
    // Logic tests that never set a store still get a working, memory-only one.
    static PreferenceStore memoryOnly;
    return g_current ? *g_current : memoryOnly;
}

void PreferenceStore::setCurrent(PreferenceStore* store) {
    g_current = store;
}

// The unchanged-value checks below are the hot path (volume and settings saved every frame): a lookup and
// a compare, no allocation, no SQL.
void PreferenceStore::setInt(std::string_view key, int value) {
    const auto it = m_values.find(key);
    if (it != m_values.end() && it->second.index() == 0 && std::get<0>(it->second) == value) return;
    write(key, Value(std::in_place_index<0>, value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    // Bitwise, so that 0.0 after -0.0 is saved and a NaN saved twice is written once.
    const auto it = m_values.find(key);
    if (it != m_values.end() && it->second.index() == 1 &&
        std::bit_cast<std::uint32_t>(std::get<1>(it->second)) == std::bit_cast<std::uint32_t>(value))
        return;
    write(key, Value(std::in_place_index<1>, value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    const auto it = m_values.find(key);
    if (it != m_values.end() && it->second.index() == 2 && std::get<2>(it->second) == value) return;
    write(key, Value(std::in_place_index<2>, std::string(value)));
}

void PreferenceStore::write(std::string_view key, Value value) {
    // A failed save still changes the value for this session: the game keeps running on what it wrote.
    // A group's values go back when the group cannot be saved, so memory never holds half of one.
    if (m_groupDepth > 0 && m_db != nullptr) rememberBeforeGroup(key);
    const bool saved = persist(key, value);
    if (m_groupDepth > 0) {
        if (!saved) m_groupFailed = true; // reported once, when the group ends
    } else {
        reportSave(saved, "\"" + std::string(key) + "\"");
    }
    const auto it = m_values.find(key);
    if (it != m_values.end())
        it->second = std::move(value);
    else
        m_values.emplace(std::string(key), std::move(value));
}

void PreferenceStore::rememberBeforeGroup(std::string_view key) {
    for (const auto& [k, v] : m_beforeGroup)
        if (k == key) return;
    const auto it = m_values.find(key);
    m_beforeGroup.emplace_back(std::string(key),
                               it != m_values.end() ? std::optional<Value>(it->second) : std::nullopt);
}

void PreferenceStore::reportSave(bool saved, const std::string& what) {
    if (saved) {
        if (m_writeFailing) log::info("Preferences store " + m_path.string() + ": saving works again");
        m_writeFailing = false;
    } else if (!m_writeFailing) {
        m_writeFailing = true;
        // A single value stays changed for the session; a group is undone whole, so nothing half-done
        // stays in memory either.
        log::error("Preferences store " + m_path.string() + ": could not save " + what + " (" + m_lastError +
                   (what != kGroupName ? "); changes are kept for this session only until saving works again"
                                       : "); it was undone, and saving is tried again at the next change"));
    }
}

bool PreferenceStore::persist(std::string_view key, const Value& value) {
    if (m_db == nullptr) return true; // memory-only, or read-only and said so once at start
    if (!fitsSqliteLength(key)) {
        m_lastError = "the key is too long";
        return false;
    }
    if (m_groupDepth > 0 && !m_groupOpen) {
        // The transaction starts with the group's first real write, so a group of unchanged values
        // never touches the disk.
        if (m_groupFailed) return false;
        if (run(m_db, "BEGIN IMMEDIATE") != SQLITE_OK) {
            m_lastError = sqlite3_errmsg(m_db);
            return false;
        }
        m_groupOpen = true;
    }
    sqlite3_bind_text(m_upsert, 1, textData(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_upsert, 2, kTypeNames[value.index()], -1, SQLITE_STATIC);
    switch (value.index()) {
    case 0:
        sqlite3_bind_int(m_upsert, 3, std::get<0>(value));
        break;
    case 1:
        sqlite3_bind_double(m_upsert, 3, static_cast<double>(std::get<1>(value)));
        break;
    default: {
        const std::string& text = std::get<2>(value);
        if (!fitsSqliteLength(text)) {
            m_lastError = "the value is too long";
            return false;
        }
        sqlite3_bind_text(m_upsert, 3, textData(text), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    }
    // Outside a group the statement is its own transaction, committed (or rolled back whole) by this step.
    if (m_groupDepth == 0 && m_beforeCommit) m_beforeCommit();
    const int rc = sqlite3_step(m_upsert);
    if (rc != SQLITE_DONE) m_lastError = sqlite3_errmsg(m_db);
    sqlite3_reset(m_upsert);
    if (rc != SQLITE_DONE) return false;
    if (m_groupDepth == 0) {
        ++m_commitCount;
        if (m_afterCommit) m_afterCommit(false);
    }
    return true;
}

bool PreferenceStore::commitTransaction() {
    if (m_beforeCommit) m_beforeCommit();
    if (run(m_db, "COMMIT") == SQLITE_OK) {
        ++m_commitCount;
        if (m_afterCommit) m_afterCommit(true);
        return true;
    }
    // The reason is read before the rollback, whose own message ("no transaction is active" when SQLite
    // already rolled back) says nothing.
    m_lastError = sqlite3_errmsg(m_db);
    run(m_db, "ROLLBACK");
    return false;
}

PreferenceStore::Group::Group(PreferenceStore& store) : m_store(store) {
    ++m_store.m_groupDepth;
}

PreferenceStore::Group::~Group() {
    if (!m_ended) m_store.endGroup();
}

bool PreferenceStore::Group::commit() {
    if (!m_ended) {
        m_ended = true;
        m_store.endGroup();
    }
    return !m_store.m_writeFailing;
}

void PreferenceStore::endGroup() {
    if (--m_groupDepth > 0) return;
    // A group any of whose writes failed is rolled back whole: half of a purchase must never land.
    bool saved = !m_groupFailed;
    if (m_groupOpen) {
        m_groupOpen = false;
        if (saved)
            saved = commitTransaction();
        else
            run(m_db, "ROLLBACK");
    }
    m_groupFailed = false;
    if (!saved) {
        // Nothing of the group is in the file, so nothing of it stays in memory either: a purchase that
        // was not saved neither takes the coins nor gives the item.
        for (auto& [key, value] : m_beforeGroup) {
            if (value)
                m_values.insert_or_assign(std::move(key), std::move(*value));
            else
                m_values.erase(key);
        }
    }
    m_beforeGroup.clear();
    if (m_db != nullptr) reportSave(saved, kGroupName);
    if (!saved && m_afterUndo) m_afterUndo();
}

bool PreferenceStore::replaceAll(const std::vector<Entry>& entries, std::string& why) {
    if (m_readOnly) {
        why = "the store cannot be written";
        return false;
    }
    if (m_groupDepth > 0) {
        why = "a group of writes is still open";
        return false;
    }
    if (m_db != nullptr) {
        // The store as it was stays in the backups, whatever the new data turns out to be.
        if (!backup(why)) {
            why = "could not back the store up first: " + why;
            return false;
        }
        bool ok = run(m_db, "BEGIN IMMEDIATE") == SQLITE_OK && run(m_db, "DELETE FROM prefs") == SQLITE_OK;
        if (!ok) m_lastError = sqlite3_errmsg(m_db);
        m_groupDepth = 1; // so each row joins the transaction instead of committing alone
        m_groupOpen = ok;
        for (std::size_t i = 0; ok && i < entries.size(); ++i)
            ok = persist(entries[i].key, entries[i].value);
        m_groupDepth = 0;
        m_groupOpen = false;
        if (ok)
            ok = commitTransaction();
        else
            run(m_db, "ROLLBACK");
        if (!ok) {
            why = "could not write the store: " + m_lastError;
            return false;
        }
    }
    m_values.clear();
    m_typeWarned.clear();
    for (const Entry& entry : entries)
        m_values.insert_or_assign(entry.key, entry.value);
    return true;
}

fs::path PreferenceStore::defaultDirectory() {
    char* path = SDL_GetPrefPath("MotoCity", "MotoCity");
    if (path == nullptr) return {};
    fs::path result(path);
    SDL_free(path);
    return result;
}

} // namespace engine
