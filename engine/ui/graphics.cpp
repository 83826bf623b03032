// Text and image fields, the rich-text reader and the sprite asset loader. Rich text is parsed
// here once so the renderer and the scenario checks agree on what a label says.
#include "engine/ui/graphics.h"

#include "engine/core/format.h"
#include "engine/core/registry.h"

#include <array>
#include <charconv>

namespace engine {
namespace {

// Turns authored text, names and numbers into the data that labels and images are drawn from. Enum
// fields pass through readNamed, which gives back an index into a name table; the traits cast that
// index to the enum and use the same tables to write names out. Rich text goes through
// parseRichText, which keeps a stack of styles and emits runs; Text::runs and stripRichText both
// build on it, so drawn and plain text come from one reading. loadSprite fills a Sprite from its
// definition and rejects members it does not know.
constexpr std::array<const char*, 9> kAlignmentNames = {"topLeft",    "topCenter",    "topRight",
                                                        "middleLeft", "middleCenter", "middleRight",
                                                        "bottomLeft", "bottomCenter", "bottomRight"};
// Same order as FillMethod: the index found here is cast straight to the enum, and get() indexes
// the table by enum value.
constexpr std::array<const char*, 3> kFillNames = {"none", "horizontal", "radial360"};

/// An enum authored by name (or by its number, as plain enums are).
template <std::size_t N>
int readNamed(const FieldSource& s, const std::array<const char*, N>& names, std::string_view what) {
    // Builds the message for a rejected value, for example: a fill method: "none", "horizontal",
    // "radial360".
    std::string expected = std::string(what) + ":";
    for (std::size_t i = 0; i < N; ++i)
        expected += std::string(i ? ", \"" : " \"") + names[i] + "\"";
    if (s.kind() == FieldSource::Kind::Number && s.isInteger()) {
        double d = s.asNumber();
        // Whole numbers from 0 to N - 1 are taken as the enum value itself. With the three fill
        // names 2 gives radial360, while 3 or -1 reaches fail(). The code after each fail() counts
        // on it not returning.
        if (d >= 0 && d < static_cast<double>(N)) return static_cast<int>(d);
        s.fail(expected);
    }
    if (s.kind() != FieldSource::Kind::String) s.fail(expected);
    std::string v = s.asString();
    for (std::size_t i = 0; i < N; ++i)
        if (v == names[i]) return static_cast<int>(i);
    // Only an unknown string gets here, so a caller that sees -1 may call asString() again to try
    // aliases or to word its own error.
    return -1;
}

struct Style {
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0;
};

} // namespace

// Tries the nine full names and the numbers first, then the short aliases, which choose the middle
// row: "left" becomes MiddleLeft, index 3.
void FieldTraits<TextAlignment>::read(TextAlignment& out, const FieldSource& s) {
    int i = readNamed(s, kAlignmentNames, "a text alignment");
    if (i < 0) {
        std::string v = s.asString();
        if (v == "left")
            i = static_cast<int>(TextAlignment::MiddleLeft);
        else if (v == "center")
            i = static_cast<int>(TextAlignment::MiddleCenter);
        else if (v == "right")
            i = static_cast<int>(TextAlignment::MiddleRight);
        else
            s.fail("a text alignment such as \"topLeft\", \"middleCenter\", \"bottomRight\" or \"center\"");
    }
    out = static_cast<TextAlignment>(i);
}

// Writes the full name, so a field authored as "left" reads back as "middleLeft".
std::optional<Scalar> FieldTraits<TextAlignment>::get(const TextAlignment& v) {
    return Scalar(std::string(kAlignmentNames[static_cast<std::size_t>(v)]));
}

void FieldTraits<FillMethod>::read(FillMethod& out, const FieldSource& s) {
    int i = readNamed(s, kFillNames, "a fill method");
    if (i < 0) s.fail("a fill method: \"none\", \"horizontal\" or \"radial360\"");
    out = static_cast<FillMethod>(i);
}

std::optional<Scalar> FieldTraits<FillMethod>::get(const FillMethod& v) {
    return Scalar(std::string(kFillNames[static_cast<std::size_t>(v)]));
}

std::vector<TextRun> parseRichText(std::string_view text, Color baseColor) {
    std::vector<TextRun> runs;
    // The bottom entry is the base style and is never popped. Each handled opening tag pushes onto
    // both stack and opened, and each handled closing tag pops both, so stack stays one longer
    // than opened and back() is valid.
    std::vector<Style> stack{Style{baseColor}};
    // Which tag opened each pushed style, so a closing tag only pops its own kind.
    std::vector<std::string> opened;
    std::string pending;

    // Moves the pending text into a run with the style on top of the stack, so it must be called
    // before the stack changes.
    auto flush = [&] {
        if (pending.empty()) return;
        const Style& s = stack.back();
        // Text that continues in the last run's style joins it: "a<b></b>b" gives a single run
        // "ab", not two.
        if (!runs.empty() && runs.back().color == s.color && runs.back().bold == s.bold &&
            runs.back().italic == s.italic && runs.back().size == s.size) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, s.color, s.bold, s.italic, s.size});
        }
        pending.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            // Without a '>' ahead no further tag can be complete, so the rest is literal text. The
            // flush after the loop emits it.
            pending += text.substr(i);
            break;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!tag.empty() && tag[0] == '/') {
            std::string_view name = tag.substr(1);
            // Only the innermost open tag can be closed. In "<b><i>x</b>" the top is "i", so
            // "</b>" stays in the text and both styles run on to the end.
            if (!opened.empty() && opened.back() == name) {
                flush();
                stack.pop_back();
                opened.pop_back();
                handled = true;
            }
        } else {
            // Starts from the current style, so nested tags add up: "<b><size=30>x" is bold at
            // size 30. If the tag is rejected, this copy is simply dropped.
            Style next = stack.back();
            std::string name;
            if (tag == "b") {
                next.bold = true;
                name = "b";
            } else if (tag == "i") {
                next.italic = true;
                name = "i";
            } else if (tag.starts_with("color=")) {
                std::string_view value = tag.substr(6);
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                if (format::parseHtmlColor(value, next.color)) name = "color";
            } else if (tag.starts_with("size=")) {
                std::string_view value = tag.substr(5);
                int n = 0;
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
                // The whole value must be a positive int: "12px", "0", "-4" and a number too large
                // for int all leave the tag as text. Zero is kept for the label's own size.
                if (ec == std::errc() && end == value.data() + value.size() && n > 0) {
                    next.size = n;
                    name = "size";
                }
            }
            if (!name.empty()) {
                flush();
                stack.push_back(next);
                opened.push_back(std::move(name));
                handled = true;
            }
        }
        if (handled) {
            i = close + 1;
        } else {
            // Only the '<' is taken as text and scanning resumes right after it, because the span
            // up to '>' may hold a real tag. In "a < b <i>c</i>" the first '<' pairs with the end
            // of "<i>"; stepping over the whole span would lose the italics.
            pending += '<';
            ++i;
        }
    }
    flush();
    return runs;
}

// Joins the run texts. The default base colour will do because colours are discarded here; tags
// the parser does not recognise remain in the result.
std::string stripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : parseRichText(text))
        out += r.text;
    return out;
}

std::vector<TextRun> Text::runs() const {
    if (richText) return parseRichText(text, color);
    // An empty label gives no runs, the same as parseRichText on empty text.
    if (text.empty()) return {};
    return {TextRun{text, color}};
}

void Text::describe(TypeBuilder<Text>& t) {
    t.property<bool>("enabled", &Text::enabled, &Text::setEnabled)
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::richText)
        .field("raycastTarget", &Text::raycastTarget);
}

void Image::describe(TypeBuilder<Image>& t) {
    t.property<bool>("enabled", &Image::enabled, &Image::setEnabled)
        .field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("raycastTarget", &Image::raycastTarget);
}

std::shared_ptr<Asset> loadSprite(const FieldSource& definition, AssetCatalogue&) {
    if (definition.kind() != FieldSource::Kind::Object) definition.fail("a sprite {\"texture\", \"color\"}");
    auto sprite = std::make_shared<Sprite>();
    // Members left out keep the Sprite defaults, an empty texture name and white. An unknown
    // member fails, so a misspelt key is reported instead of being ignored.
    definition.forEachMember([&](std::string_view name, const FieldSource& v) {
        if (name == "texture")
            readField(sprite->texture, v);
        else if (name == "color")
            readField(sprite->color, v);
        // The catalogue's own bookkeeping members of a definition.
        else if (name != "name" && name != "kind" && name != "type")
            v.fail("a sprite field: \"texture\" or \"color\"");
    });
    return sprite;
}

} // namespace engine
