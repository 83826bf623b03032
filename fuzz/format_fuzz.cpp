// Fuzz target: the number and colour formats of engine/core/format. The input is text: the
// helper's name on the first line, then one argument a line, numbers as C's strtod reads them
// ("2.675", "-0", "1e300", "nan", "0x1p-3"):
//   number / VALUE / FORMAT        composite / PATTERN / VALUE...
//   float / VALUE                  color / HTMLTEXT                hex / R / G / B / A
// Besides not crashing, the results must keep the promises of format.h checked below.
#include "engine/core/format.h"
#include "fuzz/fuzz_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

double numberAt(const std::vector<std::string>& args, std::size_t i) {
    return i < args.size() ? std::strtod(args[i].c_str(), nullptr) : 0.0;
}

// A double beyond the float range is infinite as a float (a plain cast of it is undefined).
float floatAt(const std::vector<std::string>& args, std::size_t i) {
    const double d = numberAt(args, i);
    if (std::fabs(d) > std::numeric_limits<float>::max()) return d > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(d);
}

void check(bool promise) {
    if (!promise) __builtin_trap();
}

bool isUpperHex(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace format = engine::format;
    const std::vector<std::string> args = fuzz::lines(fuzz::text(data, size));
    if (args.empty()) return 0;
    const std::string& helper = args[0];
    if (helper == "number") {
        (void)format::number(numberAt(args, 1), args.size() > 2 ? args[2] : std::string());
    } else if (helper == "composite") {
        const std::string pattern = args.size() > 1 ? args[1] : std::string();
        (void)format::composite(pattern, {numberAt(args, 2), numberAt(args, 3), numberAt(args, 4)});
    } else if (helper == "float") {
        // The default text reads back to the same float.
        const float value = floatAt(args, 1);
        const std::string text = format::defaultFloat(value);
        if (std::isfinite(value)) check(std::strtof(text.c_str(), nullptr) == value);
    } else if (helper == "color") {
        // A colour that parses prints back as its own digits, alpha FF when it had none.
        const std::string text = args.size() > 1 ? args[1] : std::string();
        engine::Color c;
        if (format::parseHtmlColor(text, c) && (text.size() == 7 || text.size() == 9)) {
            std::string digits = text.substr(1);
            for (char& ch : digits)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (digits.size() == 6) digits += "FF";
            check(format::colorToHex(c) == digits);
        }
    } else if (helper == "hex") {
        const engine::Color c{floatAt(args, 1), floatAt(args, 2), floatAt(args, 3), floatAt(args, 4)};
        const std::string text = format::colorToHex(c);
        check(text.size() == 8 && isUpperHex(text));
    }
    return 0;
}
