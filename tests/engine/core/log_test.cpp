// The log's three outlets: memory and the log file get every line; the console gets warnings and
// errors, and information lines only when verbose.
#include "engine/core/log.h"
#include "tests/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, because the stream iterator is then at its
// end from the start.
std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the log printed on stderr while `body` ran.
template <class F>
std::string consoleOf(const fs::path& scratch, F body) {
    // Text still buffered from before must go to the real stderr, not into the capture.
    std::fflush(stderr);
    // Keeps a second descriptor to the real stderr, the only way back once descriptor 2 is
    // redirected.
    const int saved = ::dup(STDERR_FILENO);
    // Mode "w" empties the file, so each capture holds only its own output even when the same path
    // is used again.
    FILE* file = std::fopen(scratch.c_str(), "w");
    ::dup2(::fileno(file), STDERR_FILENO);
    body();
    // Flushed while descriptor 2 still points at the file; later the text would land on the real
    // console.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(file);
    return readAll(scratch);
}

TEST(Log, InformationReachesTheConsoleOnlyWhenVerboseButAlwaysTheFileAndMemory) {
    const testsupport::ScratchDir scratch("log-test");
    const fs::path& dir = scratch.path();
    ASSERT_TRUE(engine::log::setFile((dir / "log.txt").string()));
    engine::log::setQuiet(false);
    engine::log::clear();
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "default");
        engine::log::setVerbose(verbose);
        const std::string console = consoleOf(dir / "console.txt", [] {
            engine::log::info("Prefs is0");
            engine::log::warning("something to act on");
            engine::log::error("something broken");
        });
        // The information line must be missing in the default round and present in the verbose
        // one.
        EXPECT_EQ(console.find("info: Prefs is0") != std::string::npos, verbose) << console;
        EXPECT_NE(console.find("warning: something to act on"), std::string::npos) << console;
        EXPECT_NE(console.find("error: something broken"), std::string::npos) << console;
    }
    engine::log::setVerbose(false);
    engine::log::setFile("");
    const std::string filed = readAll(dir / "log.txt");
    // The match spans the whole first round and the start of the second, which proves the order
    // and that the information line was filed while verbose was off.
    EXPECT_NE(
        filed.find("info: Prefs is0\nwarning: something to act on\nerror: something broken\ninfo: Prefs is0"),
        std::string::npos)
        << filed;
    EXPECT_TRUE(engine::log::contains("Prefs is0"));
}

TEST(Log, ALogFileThatCannotBeWrittenIsSaidOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    engine::log::setQuiet(true);
    engine::log::clear();
    // On Linux this device opens normally but fails every write with "No space left on device", so
    // setFile succeeds and the trouble shows only when lines are written.
    ASSERT_TRUE(engine::log::setFile("/dev/full"));
    for (int i = 0; i < 5; ++i)
        engine::log::warning("line " + std::to_string(i));
    engine::log::setFile("");
    int said = 0;
    for (const auto& line : engine::log::lines())
        if (line.find("cannot write the log file /dev/full (No space left on device)") != std::string::npos)
            ++said;
    EXPECT_EQ(said, 1);
}

} // namespace
