// Stepping through UTF-8 text one character at a time, so that code which reveals or cuts text
// never splits a character into bytes the font cannot draw.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::utf8 {

/// The byte offset just past the character that starts at `from` (the end of `text` at most). A
/// stray continuation byte counts as a character of its own, so damaged text still advances.
inline std::size_t nextCharEnd(std::string_view text, std::size_t from) {
    if (from >= text.size()) return text.size();
    std::size_t end = from + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

} // namespace engine::utf8
