// The save store: int, float and string values under case-sensitive keys, kept in one SQLite file.
// Reads come from an in-memory copy of the whole store; each changed write is committed before the call
// returns (writes that belong together in one transaction), and a write of the value already stored
// costs a map lookup and nothing else. Daily backups beside the file bring a damaged store back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Persistent key-value store of the game's preferences. Single-threaded: use it from the main loop.
///
/// A key holds one type at a time. Reading a key with another type than it was written with returns the
/// read's default (with one warning naming the key); writing it with another type replaces both value and
/// type. Floats read back bit-identical (NaN reads back as a quiet NaN). A damaged store file (one that
/// holds no save counts too) is moved aside with a warning and the newest good backup restored (a fresh
/// store only when no backup holds a save), and a restore a kill or a failing disk cut short is finished
/// at the next start, the game playing from the backup without saving meanwhile; a store that
/// cannot be written, or that another copy of the game holds, is played from its data read-only, never
/// cleared; when no file can be used at all the store keeps its values in memory only.
class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;
    enum class Type { Int, Float, String };
    struct Entry {
        std::string key;
        Value value;
    };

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

    /// Writes that belong together: while a group lives, the store's writes go into one transaction,
    /// committed when the outermost group ends, so a crash keeps all of them or none. Reads see the new
    /// values at once, as always. A group that cannot be saved (a full disk, failing I/O) leaves the
    /// store as the file has it: the values from before the group.
    class [[nodiscard]] Group {
    public:
        explicit Group(PreferenceStore& store);
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        /// Ends the group now rather than at the end of its scope. True when its writes were saved;
        /// false when they were not, and then the store holds the values from before the group again.
        bool commit();

    private:
        PreferenceStore& m_store;
        bool m_ended = false;
    };
    Group group() { return Group(*this); }

    /// True when the key holds a value of any type.
    bool hasKey(std::string_view key) const;
    /// The type the key holds; empty for a key never written.
    std::optional<Type> typeOf(std::string_view key) const;
    /// Every key with its value, sorted by key (bytewise).
    std::vector<Entry> entries() const;

    /// The store the running game reads and writes (set by the application at start-up).
    static PreferenceStore& current();
    static void setCurrent(PreferenceStore* store);

    /// Every key with its type and value, sorted by key (bytewise), e.g.
    /// {"Coins": {"type": "int", "value": 500}}. Non-finite floats are written as the strings "NaN",
    /// "Infinity" and "-Infinity"; bytes that are not UTF-8 are replaced by U+FFFD.
    std::string dumpJson() const;
    /// Reads text in the form dumpJson() writes. Every entry is checked (one object, each value an
    /// object of "type" and "value" of that type, ints in 32 bits, floats in range); nullopt and `why`
    /// naming the first bad key otherwise.
    static std::optional<std::vector<Entry>> parseJson(std::string_view text, std::string& why);
    /// Replaces every key of the store with `entries` in one transaction, after a backup. False with
    /// `why`, and nothing changed, when the store cannot be written.
    bool replaceAll(const std::vector<Entry>& entries, std::string& why);

    /// Copies the store into the backups folder beside it (keeping the newest few). False with `why`
    /// when the store is not on disk or the copy failed.
    bool backup(std::string& why);
    /// The folder the backups live in: DIRECTORY/backups.
    std::filesystem::path backupDirectory() const;

    /// Number of SQL commits made by this store object since it was opened.
    std::uint64_t commitCount() const { return m_commitCount; }
    /// Called just before each commit reaches SQLite: tests stop a writer there to crash it at a
    /// chosen commit.
    void setBeforeCommit(std::function<void()> hook) { m_beforeCommit = std::move(hook); }
    /// Called after each commit has reached SQLite: a browser copies the file to lasting storage.
    /// `together` is true for a group's commit (writes that belong together: a purchase, a reward).
    void setAfterCommit(std::function<void(bool together)> hook) { m_afterCommit = std::move(hook); }
    /// Called after a group that could not be saved has put its values back: whoever shows a value the
    /// group changed shows it again.
    void setAfterUndo(std::function<void()> hook) { m_afterUndo = std::move(hook); }
    /// The database file in use; empty when the store is memory-only.
    const std::filesystem::path& path() const { return m_path; }
    /// True while writes reach the file (false for a memory-only or read-only store).
    bool persistent() const { return m_db != nullptr; }
    /// True when the saved data was loaded from a file that cannot be written (or that another running
    /// copy of the game writes, or a backup whose restore is to be finished at the next start): the game
    /// plays from it, and nothing it changes is saved.
    bool readOnly() const { return m_readOnly; }
    /// True from a write that could not be saved until the next one that could.
    bool savingFails() const { return m_writeFailing; }
    /// Called before each step on the files of a restore (a rename, a removal): tests stop the process
    /// there to crash a restore at a chosen step.
    static void setFileStepHook(std::function<void()> hook);

    /// True when `candidate` is the store file of DIRECTORY, its journal or shared-memory file, its
    /// lock or one of its backups (the same file, by device and inode): a file no output may replace.
    static bool isStoreFile(const std::filesystem::path& directory, const std::filesystem::path& candidate);

    /// SDL's per-user preference directory for the game; empty when SDL cannot name one.
    static std::filesystem::path defaultDirectory();

private:
    // Transparent, so a lookup by string_view allocates nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    enum class OpenResult { Ok, Damaged, Unwritable, Transient, RestorePending };
    // The outcome of restoring a backup over damage: the backup used (empty: none holds a save), and
    // whether the restore is still to be finished (the backup could not be copied in, or read at all).
    struct Restore {
        std::string from;
        std::string why;
        bool pending = false;
    };

    OpenResult open(std::string& why);
    bool openReadOnly(std::string& why);
    bool lockForWriting();
    OpenResult finishInterruptedRestore();
    OpenResult replaceDamaged(std::string& why);
    Restore restoreNewestBackup();
    void playRestorePending(const std::string& what, const Restore& restore);
    void backupIfDue();
    void close();
    bool load(sqlite3* db, std::string& why);
    void write(std::string_view key, Value value);
    bool persist(std::string_view key, const Value& value);
    void reportSave(bool saved, const std::string& what);
    bool commitTransaction();
    void endGroup();
    void rememberBeforeGroup(std::string_view key);
    const Value* find(std::string_view key, std::size_t wantedType) const;

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> m_values;
    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    std::uint64_t m_commitCount = 0;
    std::function<void()> m_beforeCommit;
    std::function<void(bool)> m_afterCommit;
    std::function<void()> m_afterUndo;
    int m_groupDepth = 0;
    bool m_groupOpen = false;   // a transaction is open for the current group
    bool m_groupFailed = false; // a write of the current group did not reach the file
    bool m_writeFailing = false;
    bool m_readOnly = false;
    int m_lockFd = -1;
    std::string m_lastError; // why the last failed write failed, said when it is reported
    // The values a group's keys held before it (none for a key it adds), put back if it cannot be saved.
    std::vector<std::pair<std::string, std::optional<Value>>> m_beforeGroup;
    mutable std::unordered_set<std::string, KeyHash, std::equal_to<>> m_typeWarned;
};

} // namespace engine
