// Fuzz target: a scenario file's text through the parser and its checks of every line (types and
// operations of `call` lines against the real registry). Nothing is run: a scenario may name
// real files to write, and running one is what the scenario tests are for.
#include "engine/platform/scenario.h"
#include "fuzz/fuzz_world.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startInput();
    std::string error;
    auto scenario = engine::Scenario::parseText(std::string(fuzz::text(data, size)), "fuzz.scn", error);
    // Every command kept has its verb: the runner indexes words[0] without looking.
    if (scenario)
        for (const auto& command : scenario->commands())
            if (command.words.empty()) __builtin_trap();
    return 0;
}
