// The save store on SQLite: one WAL-journalled table of (key, type, value) rows mirrored by an in-memory
// map. Each changed value is one autocommit INSERT OR REPLACE, so a crash keeps every write that returned
// and never leaves half of one; an unchanged value never reaches SQLite at all.
#include "engine/store/preference_store.h"

#include "engine/core/log.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.db";
constexpr int kBusyTimeoutMs = 1000;
constexpr const char* kTypeNames[] = {"int", "float", "string"};

// sqlite3_bind_text takes a null pointer as SQL NULL, and an empty string_view may well have one.
const char* textData(std::string_view text) {
    return text.empty() ? "" : text.data();
}

bool fitsSqliteLength(std::string_view text) {
    return text.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Busy and out-of-memory say nothing about the file itself: moving a healthy store aside because another
// copy of the game holds its lock would throw the player's progress away.
bool isTransient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

bool pathExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// The WAL and shared-memory files travel with the database: a stale WAL next to a fresh database would be
// replayed into it. The copy keeps SQLite's naming so it can still be opened for a post-mortem.
bool moveAside(const fs::path& file, fs::path& aside, std::string& why) {
    char stamp[32] = "unknown";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = file.string() + ".corrupt-" + stamp;
    aside = base;
    for (int n = 2;
         pathExists(aside) || pathExists(withSuffix(aside, "-wal")) || pathExists(withSuffix(aside, "-shm"));
         ++n)
        aside = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        why = "could not rename it: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = withSuffix(file, suffix);
        if (!pathExists(side)) continue;
        fs::rename(side, withSuffix(aside, suffix), ec);
        if (ec && !fs::remove(side, ec)) {
            why = "could not move " + side.string() + " out of the way: " + ec.message();
            return false;
        }
    }
    return true;
}

// Statements without rows to keep (pragmas that answer, DDL). Returns the first column of the first row.
int run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && firstValue != nullptr) *firstValue = columnText(statement, 0);
        first = false;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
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
    OpenResult result = open(why);
    if (result == OpenResult::Unusable && pathExists(m_path)) {
        fs::path aside;
        std::string moveWhy;
        if (moveAside(m_path, aside, moveWhy)) {
            log::warning("Preferences store " + m_path.string() + " could not be used (" + why +
                         "); moved it aside to " + aside.string() + " and started a fresh store");
            result = open(why);
        } else {
            why += "; " + moveWhy;
        }
    }
    if (result != OpenResult::Ok) {
        log::error("Preferences store " + m_path.string() + " could not be opened (" + why +
                   "); preferences are kept in memory only");
        m_path.clear();
    }
}

PreferenceStore::~PreferenceStore() {
    close();
}

PreferenceStore::OpenResult PreferenceStore::open(std::string& why) {
    const auto fail = [&](int rc) {
        why = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        close();
        m_values.clear();
        return isTransient(rc) ? OpenResult::Transient : OpenResult::Unusable;
    };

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
        why = "integrity check: " + verdict;
        return OpenResult::Unusable;
    }

    // Read what is there before changing anything, so a file we cannot use is moved aside untouched.
    std::string hasTable;
    if ((rc = run(m_db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &hasTable)) != SQLITE_OK)
        return fail(rc);
    if (hasTable != "0" && !load(why)) {
        close();
        m_values.clear();
        return OpenResult::Unusable;
    }

    std::string mode;
    if ((rc = run(m_db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if (mode != "wal") {
        // Still crash-safe with a rollback journal, only slower per write.
        log::warning("Preferences store " + m_path.string() + " runs with journal mode '" + mode +
                     "' instead of WAL");
    }
    // In WAL mode NORMAL syncs only at checkpoints: a crash of the game loses nothing that was committed,
    // a power cut may lose the last writes but never corrupts the file.
    if ((rc = run(m_db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    if ((rc = run(m_db, "CREATE TABLE IF NOT EXISTS prefs ("
                        "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID")) !=
        SQLITE_OK)
        return fail(rc);
    rc = sqlite3_prepare_v3(m_db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                            SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return OpenResult::Ok;
}

void PreferenceStore::close() {
    sqlite3_finalize(m_upsert);
    m_upsert = nullptr;
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool PreferenceStore::load(std::string& why) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(m_db);
        return false;
    }
    int skipped = 0;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Rows the game did not write (an edited file) are skipped rather than guessed at.
        if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
            ++skipped;
            continue;
        }
        std::string key = columnText(statement, 0);
        const std::string type = columnText(statement, 1);
        const int valueType = sqlite3_column_type(statement, 2);
        if (type == "int" && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(statement, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ++skipped;
                continue;
            }
            m_values.insert_or_assign(std::move(key), Value(std::in_place_index<0>, static_cast<int>(v)));
        } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_NULL)) {
            // SQLite turns a bound NaN into NULL, so NULL is how a NaN comes back.
            const double v = valueType == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                      : sqlite3_column_double(statement, 2);
            if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
                ++skipped;
                continue;
            }
            m_values.insert_or_assign(std::move(key), Value(std::in_place_index<1>, static_cast<float>(v)));
        } else if (type == "string" && valueType == SQLITE_TEXT) {
            m_values.insert_or_assign(std::move(key),
                                      Value(std::in_place_index<2>, columnText(statement, 2)));
        } else {
            ++skipped;
        }
    }
    if (rc != SQLITE_DONE) why = sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return false;
    if (skipped > 0) {
        log::warning("Preferences store " + m_path.string() + ": skipped " + std::to_string(skipped) +
                     " entries that could not be read");
    }
    return true;
}

const PreferenceStore::Value* PreferenceStore::find(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && v->index() == 0 ? std::get<0>(*v) : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && v->index() == 1 ? std::get<1>(*v) : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && v->index() == 2 ? std::get<2>(*v) : std::string(defaultValue);
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

std::optional<PreferenceStore::Type> PreferenceStore::typeOf(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return std::nullopt;
    return static_cast<Type>(v->index());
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
    const Value* v = find(key);
    if (v != nullptr && v->index() == 0 && std::get<0>(*v) == value) return;
    write(key, Value(std::in_place_index<0>, value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    // Bitwise, so that 0.0 after -0.0 is saved and a NaN saved twice is written once.
    const Value* v = find(key);
    if (v != nullptr && v->index() == 1 &&
        std::bit_cast<std::uint32_t>(std::get<1>(*v)) == std::bit_cast<std::uint32_t>(value))
        return;
    write(key, Value(std::in_place_index<1>, value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    const Value* v = find(key);
    if (v != nullptr && v->index() == 2 && std::get<2>(*v) == value) return;
    write(key, Value(std::in_place_index<2>, std::string(value)));
}

void PreferenceStore::write(std::string_view key, Value value) {
    // A failed save still changes the value for this session: the game keeps running on what it wrote.
    if (persist(key, value)) {
        if (m_writeFailing) log::info("Preferences store " + m_path.string() + ": saving works again");
        m_writeFailing = false;
    } else if (!m_writeFailing) {
        m_writeFailing = true;
        log::error("Preferences store " + m_path.string() + ": could not save \"" + std::string(key) +
                   "\" (" + sqlite3_errmsg(m_db) +
                   "); changes are kept for this session only until saving works again");
    }
    const auto it = m_values.find(key);
    if (it != m_values.end())
        it->second = std::move(value);
    else
        m_values.emplace(std::string(key), std::move(value));
}

bool PreferenceStore::persist(std::string_view key, const Value& value) {
    if (m_db == nullptr) return true;
    if (!fitsSqliteLength(key)) return false;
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
        if (!fitsSqliteLength(text)) return false;
        sqlite3_bind_text(m_upsert, 3, textData(text), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    }
    // Autocommit: the statement is its own transaction, committed (or rolled back whole) by this step.
    const int rc = sqlite3_step(m_upsert);
    sqlite3_reset(m_upsert);
    if (rc != SQLITE_DONE) return false;
    ++m_commitCount;
    return true;
}

std::string PreferenceStore::dumpJson() const {
    nlohmann::json root = nlohmann::json::object(); // keeps its keys sorted bytewise
    for (const auto& [key, value] : m_values) {
        nlohmann::json entry;
        entry["type"] = kTypeNames[value.index()];
        switch (value.index()) {
        case 0:
            entry["value"] = std::get<0>(value);
            break;
        case 1: {
            const float f = std::get<1>(value);
            if (std::isnan(f)) {
                entry["value"] = "NaN";
            } else if (std::isinf(f)) {
                entry["value"] = f > 0 ? "Infinity" : "-Infinity";
            } else {
                // Through the float's shortest text, so 0.1f prints as 0.1 and still reads back exactly.
                char text[32];
                const auto printed = std::to_chars(text, text + sizeof text, f);
                double shortest = static_cast<double>(f);
                std::from_chars(text, printed.ptr, shortest);
                entry["value"] = shortest;
            }
            break;
        }
        default:
            entry["value"] = std::get<2>(value);
            break;
        }
        root[key] = std::move(entry);
    }
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

fs::path PreferenceStore::defaultDirectory() {
    char* path = SDL_GetPrefPath("MotoCity", "MotoCity");
    if (path == nullptr) return {};
    fs::path result(path);
    SDL_free(path);
    return result;
}

} // namespace engine
