// Procedural texture generation and the CPU-side mip chain.
#include "engine/render/texture.h"

#include "engine/core/field_source.h"
#include "engine/core/registry.h"
#include "engine/core/threads.h"
#include "engine/render/asset_fields.h"
#include "engine/render/font.h"
#include "engine/render/surface_patterns.h"
#include "engine/render/vector_icon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>

namespace engine {
namespace {

// Turns a few parameters, or a whole asset definition, into RGBA8 pixels and the chain of smaller
// levels below them. The definition reader checks its numbers first, picks one generator by
// pattern, then applies filter, wrap, shade and the mipmap choice to the result. Quick pictures
// are stored at once, while surfaces and icons without lettering are left as a pending task that
// the first pixel read collects. Code that touches the stored levels therefore goes through mips()
// first. Replacing the image raises a version number, which is how the cached visible bounds know
// they are stale. The counter here is shared by all textures and gives each its id.
std::atomic<std::uint64_t> g_nextTextureId{1};

// Limits on what a texture definition may ask for: every generator loops over each texel, and
// the cell and stripe arithmetic (x * cells) must not overflow.
constexpr int kMaxTextureSize = 4096;
constexpr int kMaxLabelPadding = 256;
constexpr std::size_t kMaxLabelText = 1000; // bytes of UTF-8; a sign, not a page
// Shown in both pattern errors of load. A new pattern has to be added here as well as to the tests
// that accept it and the chain that draws it.
constexpr const char* kPatterns = "solid, checker, stripes, gradient, label, shapes, asphalt, paving, "
                                  "brick, concrete, grass, kerb, facade, blob, clouds or tread";

} // namespace

// Clamping comes before the cast, so 1.2 gives 255 rather than wrapping round. Rounding is to the
// nearest byte: 0.5 becomes 127.5 and then 128.
std::uint8_t colorByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// The width is widened to size_t before multiplying, so the byte count is not computed in int.
// Neither side may be negative, as it would convert to a huge size.
Bitmap::Bitmap(int w, int h, Color fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    // Text images are made every time their text changes: convert the colour once, not per texel.
    const std::uint8_t texel[4] = {colorByte(fill.r), colorByte(fill.g), colorByte(fill.b),
                                   colorByte(fill.a)};
    // All four bytes must be zero to skip the fill: a transparent white still has to be written,
    // because its colour bytes are 255.
    if (texel[0] == 0 && texel[1] == 0 && texel[2] == 0 && texel[3] == 0) return; // already zeroed
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        std::memcpy(&rgba[i], texel, 4);
}

// There is no bounds check, so x and y must lie inside the picture. In a picture 10 wide, texel
// (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
void Bitmap::set(int x, int y, Color c) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = colorByte(c.r);
    p[1] = colorByte(c.g);
    p[2] = colorByte(c.b);
    p[3] = colorByte(c.a);
}

// Undoes set to the byte: a value read here and written back unchanged rounds to the same byte, so
// repeated passes over a picture do not drift. The coordinates must be in range here too.
Color Bitmap::get(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Needs a picture with at least one texel, since the clamps below use width - 1 and height - 1 as
// the last valid index.
Bitmap Bitmap::halved() const {
    Bitmap out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // An odd last row or column folds into its neighbour's block by clamping.
            int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            // When a side is 1 the clamp puts both samples on index 0, so a 1-texel-high strip
            // goes on averaging along its width alone.
            int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int xx, int yy) {
                    return rgba[(static_cast<std::size_t>(yy) * width + xx) * 4 + c];
                };
                // Summed as int because four bytes can reach 1020. The + 2 below rounds to nearest
                // instead of down: 255, 0, 0, 0 gives 257 / 4 = 64.
                int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    return out;
}

namespace {

// Halves until both sides are 1, so 8×2 gives 8×2, 4×1, 2×1 and 1×1. An empty picture stays a
// single empty level, because neither side exceeds 1 and halved is not called on it.
std::vector<Bitmap> mipChain(Bitmap top, bool mipmaps) {
    std::vector<Bitmap> levels;
    levels.push_back(std::move(top));
    if (mipmaps)
        while (levels.back().width > 1 || levels.back().height > 1)
            levels.push_back(levels.back().halved());
    return levels;
}

} // namespace

// Ids start at 1. The counter is atomic, so textures constructed on different threads still get
// different ids.
Texture::Texture() : m_id(g_nextTextureId++) {}

void Texture::setImage(Bitmap top, bool mipmaps) {
    mips(); // a picture still being drawn would otherwise land over this one
    m_mips = mipChain(std::move(top), mipmaps);
    // Marks the bounds cached by visibleBounds as stale. Collecting a pending picture in mips()
    // does not raise the version, as that picture is the texture's first content and not a change.
    ++m_version;
}

// The once-flag makes simultaneous first readers wait for a single drawing. It is spent by the
// first call even when nothing is pending, so m_pending must be set before anyone calls this, as
// drawnLater does. The returned reference shows the new levels after setImage, but references to
// single levels do not survive it.
const std::vector<Bitmap>& Texture::mips() const {
    std::call_once(m_drawn, [this] {
        if (!m_pending) return;
        m_mips = m_pending();
        m_pending = nullptr;
    });
    return m_mips;
}

// The clamp keeps at least the smallest level: with 8 levels a limit of 10 gives level 7, and a
// texture without mipmaps always gives 0.
int Texture::firstUploadedLevel() const {
    if (mips().empty()) return 0;
    return std::clamp(globalMipmapLimit, 0, static_cast<int>(m_mips.size()) - 1);
}

// Scans the full-size level once per version and then answers from the cache. An empty or fully
// transparent picture is cached too, as four zeros.
std::array<float, 4> Texture::visibleBounds() const {
    if (m_boundsVersion == m_version) return m_bounds;
    m_boundsVersion = m_version;
    m_bounds = {};
    if (mips().empty()) return m_bounds;
    const Bitmap& img = m_mips[0];
    // The box starts inside out, so the first visible texel sets both ends. If none is found x1
    // stays -1, which is the test for nothing visible after the loop.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                          static_cast<std::size_t>(x)) *
                             4 +
                         3] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return m_bounds;
    // Filtering reaches a little past the last visible texel, further from a smaller mip level.
    constexpr int kMargin = 4;
    const auto w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    // The + 1 turns the last visible texel into an exclusive edge. In a picture 64 wide with
    // columns 10 to 20 visible, the box runs from 6 / 64 to 25 / 64; at the borders it stops at 0
    // and 1.
    m_bounds = {static_cast<float>(std::max(0, x0 - kMargin)) / w,
                static_cast<float>(std::max(0, y0 - kMargin)) / h,
                static_cast<float>(std::min(img.width, x1 + 1 + kMargin)) / w,
                static_cast<float>(std::min(img.height, y1 + 1 + kMargin)) / h};
    return m_bounds;
}

std::shared_ptr<Texture> Texture::fromImage(Bitmap image, bool mipmaps) {
    auto t = std::make_shared<Texture>();
    t->setImage(std::move(image), mipmaps);
    return t;
}

std::shared_ptr<Texture> Texture::drawnLater(std::function<Bitmap()> draw, bool mipmaps) {
    auto t = std::make_shared<Texture>();
    // Owns the drawing function and builds the mip chain as well, so with threads the reader has
    // only to take over finished levels.
    auto chain = [draw = std::move(draw), mipmaps] { return mipChain(draw(), mipmaps); };
    if constexpr (kThreadsAvailable) {
        // The future is held by a shared_ptr because std::function needs a copyable target and a
        // future can only be moved. Its get() works once, which the once-flag in mips() respects.
        // A future from std::async also waits in its destructor, so dropping an unread texture
        // blocks until its drawing ends.
        auto drawing =
            std::make_shared<std::future<std::vector<Bitmap>>>(std::async(std::launch::async, chain));
        t->m_pending = [drawing] { return drawing->get(); };
    } else {
        t->m_pending = std::move(chain);
    }
    return t;
}

// One colour looks the same at every level, so no mip chain is built.
std::shared_ptr<Texture> Texture::solid(Color c, int size) {
    auto t = fromImage(Bitmap(size, size, c), false);
    t->filter = Filter::Point;
    return t;
}

std::shared_ptr<Texture> Texture::checker(int width, int height, Color a, Color b, int cells) {
    Bitmap img(width, height);
    int n = std::max(1, cells);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Multiplying before dividing spreads uneven sizes: 3 cells over 10 texels are 4, 3
            // and 3 wide. An even cell count keeps the colours alternating across the seam when
            // the texture repeats.
            int cx = x * n / width, cy = y * n / height;
            img.set(x, y, ((cx + cy) % 2 == 0) ? a : b);
        }
    return fromImage(std::move(img));
}

std::shared_ptr<Texture> Texture::stripes(int width, int height, Color a, Color b, int count, bool vertical) {
    Bitmap img(width, height);
    int n = std::max(1, count);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Vertical means the bands follow one another down the picture. With an odd count the
            // first and last band share a colour, so they merge into a double band when the
            // texture repeats.
            int band = vertical ? y * n / height : x * n / width;
            img.set(x, y, band % 2 == 0 ? a : b);
        }
    return fromImage(std::move(img));
}

std::shared_ptr<Texture> Texture::gradient(int width, int height, Color a, Color b, bool vertical) {
    Bitmap img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int i = vertical ? y : x, n = vertical ? height : width;
            // Dividing by n - 1 makes the last texel exactly b: 5 texels get 0, 0.25, 0.5, 0.75
            // and 1. A single texel takes a, which avoids dividing zero by zero.
            float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            img.set(x, y, {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)});
        }
    return fromImage(std::move(img));
}

void Texture::shade(float bottom) {
    if (mips().empty()) return;
    Bitmap img = m_mips[0];
    for (int y = 0; y < img.height; ++y) {
        // With bottom at 0.5 and 5 rows, the factors are 1, 0.875, 0.75, 0.625 and 0.5. Alpha is
        // left alone below, so the outline does not fade.
        float k = img.height > 1
                      ? lerp(1.0f, bottom, static_cast<float>(y) / static_cast<float>(img.height - 1))
                      : 1.0f;
        for (int x = 0; x < img.width; ++x) {
            Color c = img.get(x, y);
            img.set(x, y, {c.r * k, c.g * k, c.b * k, c.a});
        }
    }
    // The smaller levels are rebuilt from the shaded picture, and a texture that had only one
    // level keeps just one.
    setImage(std::move(img), hasMipmaps());
}

std::shared_ptr<Texture> Texture::label(const std::string& text, int fontSize, Color color, Color background,
                                        bool bold, int padding, std::string& error) {
    // A label is a texture like any other: no side past kMaxTextureSize. Measured before the text
    // is drawn, so a long text or a huge padding is refused instead of filling memory.
    const int pad = std::max(0, padding);
    const Vec2 size = Font::measure(text, fontSize, bold);
    // The 2.0 does the sum in double, so doubling a huge padding cannot overflow an int. Past this
    // check 2 * pad is small enough for the int sums below.
    if (size.x + 2.0 * pad > kMaxTextureSize || size.y + 2.0 * pad > kMaxTextureSize) {
        error =
            "the text and its padding need more than " + std::to_string(kMaxTextureSize) + " pixels a side";
        return nullptr;
    }
    Bitmap glyphs;
    if (!Font::render(text, fontSize, bold, color, glyphs, error)) return nullptr;
    Bitmap img(glyphs.width + 2 * pad, glyphs.height + 2 * pad, background);
    // Text over the background, "over" blending so a transparent background keeps crisp edges.
    for (int y = 0; y < glyphs.height; ++y)
        for (int x = 0; x < glyphs.width; ++x) {
            Color g = glyphs.get(x, y), bg = background;
            // Colours are stored unmultiplied, so the weighted sum is divided by the combined
            // alpha. Over a clear background a glyph texel of alpha 0.5 keeps its full colour and
            // alpha 0.5; over an opaque one it becomes an even mix with alpha 1.
            float a = g.a + bg.a * (1 - g.a);
            Color o = a > 0 ? Color{(g.r * g.a + bg.r * bg.a * (1 - g.a)) / a,
                                    (g.g * g.a + bg.g * bg.a * (1 - g.a)) / a,
                                    (g.b * g.a + bg.b * bg.a * (1 - g.a)) / a, a}
                            : Color::clear();
            img.set(x + pad, y + pad, o);
        }
    auto t = fromImage(std::move(img));
    t->wrap = Wrap::Clamp;
    return t;
}

// Everything is validated before a generator runs, because the generators trust their numbers. The
// code relies on fail not returning: optional members are dereferenced right after a failed test.
std::shared_ptr<Texture> Texture::load(const FieldSource& def) {
    using namespace render_detail;
    checkMembers(def, "texture",
                 {"pattern", "width",    "height", "color",      "color2",  "cells",  "count", "vertical",
                  "text",    "fontSize", "bold",   "background", "padding", "filter", "wrap",  "mipmaps",
                  "shapes",  "shade",    "grain",  "wear",       "seed",    "wall"});
    std::string pattern;
    auto patternField = def.member("pattern");
    if (!patternField) def.fail("a \"pattern\": " + std::string(kPatterns));
    // Read ahead of the other members because the default wrap mode below depends on the pattern.
    readField(pattern, *patternField);

    int width = 64, height = 64, cells = 8, count = 8, fontSize = 32, padding = 4;
    Color a = Color::white(), b = Color::black(), background = Color::clear();
    bool vertical = false, bold = false, mipmaps = true;
    // Pictures of one thing (labels, icons) clamp so their edges never pick up the far side.
    std::string text,
        filter = "trilinear",
        wrap = pattern == "label" || pattern == "shapes" || pattern == "blob" ? "clamp" : "repeat";
    readMember(def, "width", width);
    readMember(def, "height", height);
    readMember(def, "color", a);
    readMember(def, "color2", b);
    readMember(def, "cells", cells);
    readMember(def, "count", count);
    readMember(def, "vertical", vertical);
    readMember(def, "text", text);
    readMember(def, "fontSize", fontSize);
    readMember(def, "bold", bold);
    readMember(def, "background", background);
    readMember(def, "padding", padding);
    readMember(def, "filter", filter);
    readMember(def, "wrap", wrap);
    readMember(def, "mipmaps", mipmaps);
    // Each check names the member at fault (or the definition, for a bad default).
    auto check = [&](bool ok, const char* member, const std::string& expected) {
        if (ok) return;
        if (auto f = def.member(member)) f->fail(expected);
        def.fail(expected);
    };
    const std::string maxSize = std::to_string(kMaxTextureSize);
    // The lower bound keeps zero out of the divisions in checker and stripes. The upper bound
    // keeps x * cells below 4096 * 4096 = 16,777,216, well inside an int.
    check(width >= 1 && width <= kMaxTextureSize, "width", "a size from 1 to " + maxSize + " pixels");
    check(height >= 1 && height <= kMaxTextureSize, "height", "a size from 1 to " + maxSize + " pixels");
    check(cells >= 1 && cells <= kMaxTextureSize, "cells", "a cell count from 1 to " + maxSize);
    check(count >= 1 && count <= kMaxTextureSize, "count", "a stripe count from 1 to " + maxSize);
    check(padding >= 0 && padding <= kMaxLabelPadding, "padding",
          "a padding from 0 to " + std::to_string(kMaxLabelPadding) + " pixels");
    SurfaceRecipe surface;
    readMember(def, "grain", surface.grain);
    readMember(def, "wear", surface.wear);
    readMember(def, "wall", surface.wall);
    int seed = 1;
    readMember(def, "seed", seed);
    // Written as what must hold, so a NaN fails the comparison and is refused too.
    check(surface.grain >= 0 && surface.grain <= 1, "grain", "a grain from 0 (smooth) to 1 (coarse)");
    check(surface.wear >= 0 && surface.wear <= 1, "wear", "a wear from 0 (new) to 1 (worn)");
    // The seed is read as a signed int so that a negative one is refused here instead of turning
    // into a large unsigned number in the cast below.
    check(seed >= 0, "seed", "a seed of 0 or more");
    check(surface.wall == "plain" || surface.wall == "brick" || surface.wall == "concrete" ||
              surface.wall == "glass",
          "wall", "a wall: plain, brick, concrete or glass");
    if (pattern == "facade" || pattern == "paving" || pattern == "brick")
        check(count <= 64, "count", "a count of floors, slabs or brick courses from 1 to 64");
    // After this test the last branch of the chain below can only mean label.
    if (pattern != "label" && pattern != "solid" && pattern != "checker" && pattern != "stripes" &&
        pattern != "gradient" && pattern != "shapes" && !isSurfacePattern(pattern))
        patternField->fail("a texture pattern: " + std::string(kPatterns));

    std::shared_ptr<Texture> t;
    if (isSurfacePattern(pattern)) {
        surface.pattern = pattern;
        surface.width = width, surface.height = height, surface.count = count;
        surface.color = a, surface.color2 = b;
        surface.seed = static_cast<std::uint32_t>(seed);
        // The recipe is captured by value, since the drawing may still be running when load has
        // returned and its locals are gone.
        t = drawnLater([surface] { return makeSurface(surface); });
    } else if (pattern == "solid")
        t = solid(a, std::min(width, height));
    else if (pattern == "checker")
        t = checker(width, height, a, b, cells);
    else if (pattern == "stripes")
        t = stripes(width, height, a, b, count, vertical);
    else if (pattern == "gradient")
        t = gradient(width, height, a, b, vertical);
    else if (pattern == "shapes") {
        auto shapes = def.member("shapes");
        if (!shapes) def.fail("a \"shapes\" list for a shapes texture");
        std::vector<IconShape> read = readIconShapes(*shapes);
        // Only lettering can fail to draw (the font), and it draws here so the error names the file.
        const bool lettered = std::any_of(read.begin(), read.end(),
                                          [](const IconShape& s) { return s.kind == IconShape::Kind::Text; });
        if (lettered) {
            Bitmap img;
            std::string error;
            if (!drawIcon(read, width, height, img, error)) def.fail("an icon, but " + error);
            t = fromImage(std::move(img));
        } else {
            t = drawnLater([read = std::move(read), width, height] {
                Bitmap img;
                std::string unused;
                drawIcon(read, width, height, img, unused);
                return img;
            });
        }
        t->wrap = Wrap::Clamp;
    } else {
        // Dereferencing the member is sound because the default of 32 is in range, so a bad size
        // must come from the definition. The filter and wrap errors below count on valid defaults
        // in the same way.
        if (fontSize < 4 || fontSize > 512) def.member("fontSize")->fail("a font size from 4 to 512 pixels");
        check(text.size() <= kMaxLabelText, "text",
              "a label text of at most " + std::to_string(kMaxLabelText) + " bytes");
        // Measured before it is drawn: the font would rasterise a banner of any width.
        const Vec2 size = Font::measure(text, fontSize, bold);
        // label applies the same limit, but testing it here lets the error point at the text
        // member.
        check(size.x + 2.0f * padding <= kMaxTextureSize && size.y + 2.0f * padding <= kMaxTextureSize,
              "text", "a label that fits " + maxSize + " pixels a side, padding included");
        std::string error;
        t = label(text, fontSize, a, background, bold, padding, error);
        if (!t) def.fail("a label texture, but " + error);
    }
    // Filter and wrap from here on replace what the generators set: a solid texture ends up
    // trilinear unless the definition asks for something else.
    if (filter == "point")
        t->filter = Filter::Point;
    else if (filter == "bilinear")
        t->filter = Filter::Bilinear;
    else if (filter == "trilinear")
        t->filter = Filter::Trilinear;
    else
        def.member("filter")->fail("a filter: point, bilinear or trilinear");
    if (wrap == "repeat")
        t->wrap = Wrap::Repeat;
    else if (wrap == "clamp")
        t->wrap = Wrap::Clamp;
    else
        def.member("wrap")->fail("a wrap mode: repeat or clamp");
    // Shading reads the pixels, so a definition with a shade makes load wait for a picture that is
    // being drawn on its own thread.
    if (auto s = def.member("shade")) {
        float bottom = 1;
        readField(bottom, *s);
        if (bottom < 0 || bottom > 1) s->fail("a shade from 0 (black at the bottom) to 1 (none)");
        t->shade(bottom);
    }
    // The mipmaps flag is tested first because hasMipmaps reads the pixels and would make every
    // deferred picture wait here. Only the full-size level is kept, with any shade already in it.
    if (!mipmaps && t->hasMipmaps()) {
        Bitmap top = t->mips()[0];
        t->setImage(std::move(top), false);
    }
    return t;
}

} // namespace engine
