// The one place on-screen numbers and colour texts are formatted, so no component formats by
// hand: "F2", "0", "00", "###", "{0:00}:{1:00}", the default float text and RGBA hex.
#pragma once

#include "engine/core/math.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::format {

/// A number in one of the custom formats: "F<n>" fixed point with n decimals, "0" a rounded whole
/// number, "00" (any run of zeros) zero-padded to that width, "###" rounded without leading zeros
/// and empty for a value that rounds to 0. Halves round away from zero, as players expect. "F" alone
/// is F2; a malformed "F" format (not F0 to F15) logs one error and gives the default float text.
std::string number(double value, std::string_view format);
/// "{0:00}:{1:00}"-style text: each {i} or {i:fmt} is replaced by argument i in that format. A
/// placeholder whose index is not a number below the argument count logs one error and stays as written.
std::string composite(std::string_view pattern, std::initializer_list<double> args);
/// Plain decimal of a whole number.
std::string integer(long long value);
/// The default text of a float: shortest text that reads back to the same float
/// ("0.1", "1.5", "100", "1E-05", "1E+15").
std::string defaultFloat(float value);

/// Text from outside (a file, a flag) as a message may quote it: control bytes as \xNN (a NUL shows),
/// cut to `maxBytes` with "..." after, so one line stays one readable line.
std::string quotable(std::string_view text, std::size_t maxBytes = 200);

/// Eight uppercase hex digits RRGGBBAA, each channel ×255 rounded half to even, limited 0–255.
std::string colorToHex(Color c);
/// HTML colour text: "#" with 3, 4, 6 or 8 hex digits of either case (alpha opaque when absent).
/// False and transparent black for anything else.
bool parseHtmlColor(std::string_view text, Color& out);

} // namespace engine::format
