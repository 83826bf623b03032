// A disk that fails on request, under SQLite: a VFS over the default one that counts every write, sync and
// truncate of every file SQLite touches (the save, its WAL, a backup) and, from a chosen one on, answers
// it the way a full disk or failing hardware does, or stops the process dead there, as a kill would.
// Registered as the default VFS on first use, so the store under test needs no change to run on it.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace testsupport {

class FailingDisk {
public:
    enum class Mode {
        Off,          // every call goes through
        FailOnce,     // the chosen call fails, the rest go through
        FailFromThen, // the chosen call and every one after it fail
        Kill,         // the process ends at the chosen call (_exit, nothing flushed)
    };

    static FailingDisk& get() {
        static FailingDisk disk;
        return disk;
    }

    /// From now on, the `at`-th counted call (1 for the next one) does what `mode` says, failing with
    /// `error` (SQLITE_FULL for a full disk, SQLITE_IOERR_WRITE for failing I/O).
    void arm(Mode mode, int at, int error = SQLITE_FULL) {
        m_mode = mode;
        m_at = at;
        m_error = error;
        m_calls = 0;
    }
    void disarm() { arm(Mode::Off, 0); }
    /// Counted calls since the last arm().
    int calls() const { return m_calls; }
    /// A step outside SQLite (a rename, a removal) counted as a call too, for the kill tests; true when it
    /// is to fail.
    bool step() { return failsNow(); }

private:
    struct File {
        const sqlite3_io_methods* methods;
        sqlite3_file* real;
    };

    FailingDisk() {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "failing-disk";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = &open;
        m_vfs.pAppData = this;
        m_methods = {};
        sqlite3_vfs_register(&m_vfs, 1);
    }

    bool failsNow() {
        if (m_mode == Mode::Off) return false;
        ++m_calls;
        if (m_mode == Mode::Kill && m_calls == m_at) ::_exit(3);
        if (m_mode == Mode::FailOnce) return m_calls == m_at;
        return m_mode == Mode::FailFromThen && m_calls >= m_at;
    }

    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto& self = *static_cast<FailingDisk*>(vfs->pAppData);
        auto* shim = reinterpret_cast<File*>(file);
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        shim->methods = nullptr;
        const int rc = self.m_real->xOpen(self.m_real, name, shim->real, flags, outFlags);
        if (shim->real->pMethods == nullptr) return rc;
        self.wrap(shim->real->pMethods);
        shim->methods = &self.m_methods;
        return rc;
    }

    // One table of methods serves every file: they all come from the same default VFS.
    void wrap(const sqlite3_io_methods* real) {
        if (m_methods.iVersion != 0) return;
        m_methods.iVersion = real->iVersion;
        m_methods.xClose = [](sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); };
        m_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xRead(inner(f), b, n, o);
        };
        m_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            if (get().failsNow()) return get().m_error;
            return inner(f)->pMethods->xWrite(inner(f), b, n, o);
        };
        m_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (get().failsNow()) return get().m_error == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_TRUNCATE;
            return inner(f)->pMethods->xTruncate(inner(f), size);
        };
        m_methods.xSync = [](sqlite3_file* f, int flags) {
            if (get().failsNow()) return get().m_error == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        m_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return inner(f)->pMethods->xFileSize(inner(f), size);
        };
        m_methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        m_methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        m_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
        };
        m_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return inner(f)->pMethods->xFileControl(inner(f), op, arg);
        };
        m_methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        m_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        if (real->iVersion < 2) return;
        m_methods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
        };
        m_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
        };
        m_methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        m_methods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
        };
        if (real->iVersion < 3) return;
        m_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return inner(f)->pMethods->xFetch(inner(f), o, n, out);
        };
        m_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return inner(f)->pMethods->xUnfetch(inner(f), o, p);
        };
    }

    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    Mode m_mode = Mode::Off;
    int m_at = 0;
    int m_error = SQLITE_FULL;
    int m_calls = 0;
};

} // namespace testsupport
