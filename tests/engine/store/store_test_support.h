// Shared by the save store's tests: scratch folders, the log, and a raw SQLite view of the file that is
// independent of the store's own cache, to check what is really on disk.
#pragma once

#include "engine/core/log.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace storetest {

namespace fs = std::filesystem;

// A scratch directory with the store's file name beside it.
class TempDir : public testsupport::ScratchDir {
public:
    TempDir() : ScratchDir("store-test") {}
    fs::path db() const { return path() / "prefs.db"; }
};

inline bool loggedLineContaining(std::string_view text) {
    for (const auto& line : engine::log::lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

inline std::vector<fs::path> asideCopies(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("prefs.db.corrupt-")) found.push_back(entry.path());
    return found;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Raw SQLite view of the file, independent of the store's own cache.
class RawDb {
public:
    explicit RawDb(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // First column of every row, as text.
    std::vector<std::string> query(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return rows;
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rows.emplace_back(text ? text : "NULL");
        }
        EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace storetest
