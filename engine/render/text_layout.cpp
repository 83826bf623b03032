// Line breaking and drawing of styled text. Words keep their run's style; a word too long for the
// width gets a line of its own rather than being cut. Words measured and stretches drawn lately are
// kept by text and style, so a label of which one number changes every frame measures and draws
// only the part that changed.
#include "engine/render/text_layout.h"

#include "engine/render/font.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {
namespace {

// Equality decides which neighbouring pieces are drawn in one go, so every field that changes how
// glyphs look has to be part of it. The size is already scaled to output pixels.
struct Style {
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 24; // pixels
    bool operator==(const Style&) const = default;
};

// A Break keeps width 0 and is never stored in a line; it only ends one.
struct Piece {
    std::string text;
    Style style;
    float width = 0;
    enum Kind { Word, Space, Break } kind = Word;
};

// What the latest layouts measured or drew, by text and style, up to `Capacity` texts. Emptied
// when full: a label that shows a new number every frame adds one entry a frame, and the texts
// that stay are back in it after one layout.
template <class Value, std::size_t Capacity>
class RecentTexts {
public:
    /// The entry for `key`, made by `make(Value&)` when it is not kept; null when `make` fails.
    template <class Make>
    const Value* get(const std::string& key, Make make) {
        if (auto it = m_entries.find(key); it != m_entries.end()) return &it->second;
        Value v;
        if (!make(v)) return nullptr;
        if (m_entries.size() >= Capacity) m_entries.clear();
        return &m_entries.emplace(key, std::move(v)).first->second;
    }

private:
    std::unordered_map<std::string, Value> m_entries;
};

// The text, then its style; with `withColor`, also the colour as the font draws it (bytes, and the
// exact alpha it scales the coverage by).
std::string styledKey(std::string_view text, const Style& st, bool withColor) {
    std::string key(text);
    key += '\x1f';
    key += std::to_string(st.size);
    key += st.bold ? 'b' : '-';
    key += st.italic ? 'i' : '-';
    if (withColor) {
        for (float c : {st.color.r, st.color.g, st.color.b})
            key += static_cast<char>(colorByte(c));
        char alpha[sizeof(float)];
        std::memcpy(alpha, &st.color.a, sizeof alpha);
        key.append(alpha, sizeof alpha);
    }
    return key;
}

float measuredWidth(const std::string& text, const Style& st) {
    static RecentTexts<float, 512> widths;
    // A width of 0 is not kept: it is what a missing font measures.
    const float* w = widths.get(styledKey(text, st, false), [&](float& out) {
        out = Font::measure(text, st.size, st.bold, st.italic).x;
        return out > 0;
    });
    return w ? *w : 0.0f;
}

const Bitmap* drawnStretch(const std::string& text, const Style& st, std::string& error) {
    static RecentTexts<Bitmap, 64> stretches;
    return stretches.get(styledKey(text, st, true), [&](Bitmap& out) {
        return Font::render(text, st.size, st.bold, st.color, out, error, st.italic);
    });
}

// A height of 0 marks a line that has received nothing yet; layoutText relies on this to give
// blank lines a height.
struct Line {
    std::vector<Piece> pieces;
    float width = 0;
    int height = 0;
    int ascent = 0;
};

// Draws src over dst with its corner at (ox, oy), skipping pixels that fall outside. Colours are
// not premultiplied by alpha, hence the division by the combined alpha: white at alpha 128 over
// black at alpha 128 gives colour 170 and alpha 192.
void blendOver(Bitmap& dst, const Bitmap& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= dst.width) continue;
            const std::uint8_t* s = &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
            std::uint8_t* d = &dst.rgba[(static_cast<std::size_t>(dy) * dst.width + dx) * 4];
            // Most texels are empty on one side or the other: nothing to add, or a plain copy.
            if (s[3] == 0) continue;
            if (d[3] == 0) {
                std::memcpy(d, s, 4);
                continue;
            }
            float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>(std::lround((s[c] * sa + d[c] * da * (1 - sa)) / oa));
            d[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
        }
    }
}

} // namespace

bool layoutText(const std::vector<TextRun>& runs, const TextLayoutOptions& o, TextLayout& out,
                std::string& error) {
    auto pixels = [&](int size) {
        const float least = std::max(static_cast<float>(size), o.minimumSize);
        return std::max(1, static_cast<int>(std::lround(least * o.pixelScale)));
    };
    const int baseSize = pixels(o.fontSize);

    // Runs → words, spaces and line breaks, each measured in its own style.
    std::vector<Piece> pieces;
    for (const TextRun& r : runs) {
        Style st{r.color, r.bold, r.italic, r.size > 0 ? pixels(r.size) : baseSize};
        std::size_t i = 0;
        while (i < r.text.size()) {
            char c = r.text[i];
            std::size_t j = i + 1;
            Piece p;
            p.style = st;
            if (c == '\n') {
                p.kind = Piece::Break;
            } else if (c == ' ') {
                p.kind = Piece::Space;
                while (j < r.text.size() && r.text[j] == ' ')
                    ++j;
            } else {
                while (j < r.text.size() && r.text[j] != ' ' && r.text[j] != '\n')
                    ++j;
            }
            p.text = r.text.substr(i, j - i);
            if (p.kind != Piece::Break) p.width = measuredWidth(p.text, st);
            pieces.push_back(std::move(p));
            i = j;
        }
    }
    std::string probe;
    if (!Font::available(probe)) {
        error = probe;
        return false;
    }

    // Greedy line breaking at spaces.
    std::vector<Line> lines(1);
    bool wrapped = false; // the current line began at a wrap, so it drops its leading spaces
    for (Piece& p : pieces) {
        Line& line = lines.back();
        if (p.kind == Piece::Break) {
            if (line.height == 0) line.height = Font::lineHeight(p.style.size, p.style.bold, p.style.italic);
            if (line.ascent == 0) line.ascent = Font::ascent(p.style.size, p.style.bold, p.style.italic);
            lines.emplace_back();
            wrapped = false;
            continue;
        }
        bool hasWords = false;
        for (const Piece& q : line.pieces)
            hasWords = hasWords || q.kind == Piece::Word;
        if (p.kind == Piece::Word && o.wrapWidth > 0 && hasWords &&
            line.width + p.width > o.wrapWidth + 0.5f) {
            while (!line.pieces.empty() && line.pieces.back().kind == Piece::Space) {
                line.width -= line.pieces.back().width;
                line.pieces.pop_back();
            }
            lines.emplace_back();
            wrapped = true;
        }
        Line& target = lines.back();
        if (p.kind == Piece::Space && target.pieces.empty() && wrapped) continue;
        target.pieces.push_back(p);
        target.width += p.width;
        target.height = std::max(target.height, Font::lineHeight(p.style.size, p.style.bold, p.style.italic));
        target.ascent = std::max(target.ascent, Font::ascent(p.style.size, p.style.bold, p.style.italic));
    }
    int totalHeight = 0;
    float maxWidth = 0;
    for (Line& l : lines) {
        if (l.height == 0) {
            l.height = Font::lineHeight(baseSize, false);
            l.ascent = Font::ascent(baseSize, false);
        }
        totalHeight += l.height;
        maxWidth = std::max(maxWidth, l.width);
    }

    out.lines = static_cast<int>(lines.size());
    out.image = Bitmap(std::max(1, static_cast<int>(std::ceil(maxWidth))), std::max(1, totalHeight));
    int top = 0;
    for (const Line& l : lines) {
        float x = 0;
        if (o.align == HorizontalAlign::Center)
            x = (maxWidth - l.width) * 0.5f;
        else if (o.align == HorizontalAlign::Right)
            x = maxWidth - l.width;
        // Neighbouring pieces of one style are drawn together so kerning across spaces holds.
        for (std::size_t i = 0; i < l.pieces.size();) {
            std::size_t j = i;
            std::string text;
            float width = 0;
            while (j < l.pieces.size() && l.pieces[j].style == l.pieces[i].style) {
                text += l.pieces[j].text;
                width += l.pieces[j].width;
                ++j;
            }
            const Style& st = l.pieces[i].style;
            const Bitmap* glyphs = drawnStretch(text, st, error);
            if (!glyphs) return false;
            int baselineShift = l.ascent - Font::ascent(st.size, st.bold, st.italic);
            blendOver(out.image, *glyphs, static_cast<int>(std::lround(x)), top + baselineShift);
            x += width;
            i = j;
        }
        top += l.height;
    }
    return true;
}

} // namespace engine
