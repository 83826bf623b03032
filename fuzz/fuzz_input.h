// The entry point every fuzz target defines (libFuzzer's, also called by the replay runner) and
// the two ways targets read their input: as text, and as lines of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// The input split at each '\n' (an empty line is an empty string; no line after a final '\n').
inline std::vector<std::string> lines(std::string_view in) {
    std::vector<std::string> out;
    while (!in.empty()) {
        std::size_t end = in.find('\n');
        out.emplace_back(in.substr(0, end));
        in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    }
    return out;
}

} // namespace fuzz
