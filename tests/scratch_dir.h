// A scratch folder of a test's own, unique to the process and the instance, removed with everything in
// it when the test is done: what the tests that write files (saves, logs, backups) stand on.
#pragma once

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include <unistd.h>

namespace testsupport {

class ScratchDir {
public:
    explicit ScratchDir(std::string_view purpose = "test") {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("motocity-" + std::string(purpose) + "-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
