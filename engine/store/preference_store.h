// The save store: int, float and string values under case-sensitive keys, kept in one SQLite file.
// Reads come from an in-memory copy of the whole store; each changed write is committed before the call
// returns, and a write of the value already stored costs a map lookup and nothing else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Persistent key-value store of the game's preferences. Single-threaded: use it from the main loop.
///
/// A key holds one type at a time. Reading a key with another type than it was written with returns the
/// read's default; writing it with another type replaces both value and type. Floats read back
/// bit-identical (NaN reads back as a quiet NaN). A damaged store file is moved aside with a warning
/// and a fresh one started; when no file can be used at all the store keeps its values in memory only.
class PreferenceStore {
public:
    /// Opens (or creates) DIRECTORY/prefs.db, creating the directory if needed. Never throws.
    explicit PreferenceStore(const std::filesystem::path& directory);
    /// Memory-only store: nothing is ever written to disk.
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    /// True when the key holds a value of any type.
    bool hasKey(std::string_view key) const;
    enum class Type { Int, Float, String };
    /// The type the key holds; empty for a key never written.
    std::optional<Type> typeOf(std::string_view key) const;

    /// The store the running game reads and writes (set by the application at start-up).
    static PreferenceStore& current();
    static void setCurrent(PreferenceStore* store);

    /// Every key with its type and value, sorted by key (bytewise), e.g.
    /// {"Coins": {"type": "int", "value": 500}}. Non-finite floats are written as the strings "NaN",
    /// "Infinity" and "-Infinity"; bytes that are not UTF-8 are replaced by U+FFFD.
    std::string dumpJson() const;

    /// Number of SQL commits made by this store object since it was opened.
    std::uint64_t commitCount() const { return m_commitCount; }
    /// The database file in use; empty when the store is memory-only.
    const std::filesystem::path& path() const { return m_path; }
    /// False for a memory-only store (asked for, or the fallback when no file could be used).
    bool persistent() const { return m_db != nullptr; }

    /// SDL's per-user preference directory for the game; empty when SDL cannot name one.
    static std::filesystem::path defaultDirectory();

private:
    using Value = std::variant<int, float, std::string>;
    // Transparent, so a lookup by string_view allocates nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    enum class OpenResult { Ok, Unusable, Transient };

    OpenResult open(std::string& why);
    void close();
    bool load(std::string& why);
    void write(std::string_view key, Value value);
    bool persist(std::string_view key, const Value& value);
    const Value* find(std::string_view key) const;

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> m_values;
    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    std::uint64_t m_commitCount = 0;
    bool m_writeFailing = false;
};

} // namespace engine
