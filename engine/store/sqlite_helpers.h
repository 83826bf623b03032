// Small SQLite helpers shared by the save store's files (open, backups): statements run for their
// first value, text columns, and which failures say nothing about the file itself.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::store_detail {

inline std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Statements without rows to keep (pragmas that answer, DDL). Returns the first column of the first row.
inline int run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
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

// Busy and out-of-memory say nothing about the file itself: moving a healthy store aside because another
// copy of the game holds its lock would throw the player's progress away.
inline bool isTransient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

// A file we may read but not write (permissions, a read-only disk, a full disk, failing I/O): its data is
// still the player's, so it is played from, never moved aside.
inline bool isUnwritable(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_AUTH || primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

// What a failed integrity check says, on one line: SQLite's text runs over several ("*** in database
// main ***" and then the fault).
inline std::string integrityReason(std::string verdict) {
    for (char& c : verdict)
        if (c == '\n' || c == '\r') c = ' ';
    return "integrity check: " + verdict;
}

inline bool pathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

// "20261225-061500" in UTC, for file names that sort by time.
std::string timeStamp();
/// Renames a damaged store (and its -wal and -shm files) to FILE.corrupt-<time>, kept for a post-mortem.
bool moveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& why);

} // namespace engine::store_detail
