// Fuzz target: the motocity command line. The input is the argument list, one argument a line
// (an empty line is an empty argument); what parses must hold the values the flags promise.
#include "engine/platform/command_line.h"
#include "fuzz/fuzz_input.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = fuzz::lines(fuzz::text(data, size));
    std::string error;
    auto line = engine::parseCommandLine(args, error);
    if (!line) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    bool sane = line->fps >= 1 && line->fps <= 1000 && line->frames >= -1 && line->windowWidth >= 320 &&
                line->windowHeight >= 240 && line->windowWidth <= 16384 && line->windowHeight <= 16384;
    if (!sane) __builtin_trap();
    (void)engine::usageText(args.empty() ? "motocity" : args.front());
    return 0;
}
