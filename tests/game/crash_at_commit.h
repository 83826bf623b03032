// Crash-safety of the game's saves: an operation run in a child process on a store on disk, the child
// stopped dead (_exit, no clean-up) just before its Nth commit, for every N, and the store read back.
// Whatever the moment, the save must hold the state before the operation or after it, never between.
#pragma once

#include "engine/core/log.h"
#include "engine/store/preference_store.h"
#include "tests/engine/store/failing_disk.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace gametest {

/// The keys an operation changes, with their values: a state of the save.
using SavedState = std::map<std::string, engine::PreferenceStore::Value>;

inline void writeState(engine::PreferenceStore& store, const SavedState& state) {
    for (const auto& [key, value] : state) {
        if (const int* i = std::get_if<int>(&value))
            store.setInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store.setFloat(key, *f);
        else
            store.setString(key, std::get<std::string>(value));
    }
}

/// The values of `like`'s keys as the store holds them (a missing key stays missing).
inline SavedState readState(const engine::PreferenceStore& store, const SavedState& like) {
    SavedState state;
    for (const auto& entry : store.entries())
        if (like.count(entry.key)) state.emplace(entry.key, entry.value);
    return state;
}

inline std::string describe(const SavedState& state) {
    std::string text;
    for (const auto& [key, value] : state) {
        text += key + "=";
        if (const int* i = std::get_if<int>(&value))
            text += std::to_string(*i);
        else if (const float* f = std::get_if<float>(&value))
            text += std::to_string(*f);
        else
            text += "\"" + std::get<std::string>(value) + "\"";
        text += " ";
    }
    return text;
}

/// Runs `operation` on a store holding `before`, stopped before each of its commits in turn and once left to
/// run to its end, and checks that every stop left `before` or `after` in the store. `after` lists every
/// key of `before` too; a key only `after` has is one the operation adds. `operation` runs with the disk
/// store as the current one; build the world it uses before calling.
inline void expectAllOrNothing(const SavedState& before, const SavedState& after,
                               const std::function<void()>& operation) {
    SavedState keys = before;
    keys.insert(after.begin(), after.end());
    constexpr int kMostCommits = 64;
    for (int stopAt = 1; stopAt <= kMostCommits; ++stopAt) {
        SCOPED_TRACE("stopped before commit " + std::to_string(stopAt));
        testsupport::ScratchDir folder("crash-test");
        {
            engine::PreferenceStore store(folder.path());
            ASSERT_TRUE(store.persistent());
            writeState(store, before);
        }
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            engine::log::setQuiet(true);
            engine::PreferenceStore store(folder.path());
            engine::PreferenceStore::setCurrent(&store);
            int made = 0;
            store.setBeforeCommit([&] {
                if (++made == stopAt) ::_exit(3);
            });
            operation();
            if (::write(report[1], &made, sizeof made) != sizeof made) ::_exit(1);
            ::_exit(0);
        }
        ::close(report[1]);
        int made = -1;
        const bool finished = ::read(report[0], &made, sizeof made) == sizeof made;
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the operation crashed on its own";

        engine::PreferenceStore reopened(folder.path());
        const SavedState found = readState(reopened, keys);
        EXPECT_TRUE(found == before || found == after)
            << "the save holds " << describe(found) << "\nbefore: " << describe(before)
            << "\nafter: " << describe(after);
        if (finished) {
            EXPECT_TRUE(found == after)
                << "the operation ran to its end but the save holds " << describe(found);
            EXPECT_GE(made, 1) << "the operation saved nothing";
            return;
        }
    }
    ADD_FAILURE() << "the operation made more than " << kMostCommits << " commits";
}

/// Runs `operation` on a store on disk that holds `before`, with the disk failing at one of its writes, or
/// at one and every one after it (an I/O error), for every write the operation makes in turn; then
/// `check(game, file)` compares the store the game went on with against the file as the next start reads
/// it. Returns the number of writes tried. `operation` runs with the disk store as the current one.
inline int forEveryFailingWrite(const SavedState& before, const std::function<void()>& operation,
                                const std::function<void(const engine::PreferenceStore& game,
                                                         const engine::PreferenceStore& file)>& check) {
    using testsupport::FailingDisk;
    engine::PreferenceStore* const current = &engine::PreferenceStore::current();
    int points = 0;
    for (const FailingDisk::Mode mode : {FailingDisk::Mode::FailOnce, FailingDisk::Mode::FailFromThen}) {
        for (int at = 1;; ++at) {
            SCOPED_TRACE("write " + std::to_string(at) +
                         (mode == FailingDisk::Mode::FailOnce ? " fails" : " and all after it fail"));
            testsupport::ScratchDir folder("failing-disk");
            {
                engine::PreferenceStore store(folder.path());
                writeState(store, before);
            }
            engine::PreferenceStore disk(folder.path()); // opened afresh: its first write starts the journal
            engine::PreferenceStore::setCurrent(&disk);
            FailingDisk::get().arm(mode, at, SQLITE_IOERR_WRITE);
            operation();
            const int calls = FailingDisk::get().calls();
            FailingDisk::get().disarm();
            engine::PreferenceStore::setCurrent(current);
            const engine::PreferenceStore file(folder.path()); // read-only beside the first: as saved
            check(disk, file);
            if (calls < at) break; // no write of the operation was left to fail
            ++points;
        }
    }
    return points;
}

} // namespace gametest
