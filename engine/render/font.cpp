// DejaVu Sans through SDL2_ttf. Opened sizes are cached for the life of the process: the UI asks
// for the same handful of sizes every frame.
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>
#include <utility>

namespace engine {
namespace {

// Opens one font per style and size on first use, and draws or measures a line of text with it.
// The drawing and measuring calls go through font(), which starts SDL2_ttf if needed, looks in the
// shared cache and opens a file on a miss. shutdown() empties that cache, and a later call starts
// the library again. The cache has no lock, so calls from several threads must not overlap. The
// order of these paths is fixed by the style number that font() computes.
constexpr const char* kPaths[4] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
};

struct FontCache {
    bool initialised = false;
    std::map<std::pair<int, int>, TTF_Font*> fonts; // (style, size)
    std::string error;

    ~FontCache() { close(); }
    // Fonts have to be closed before TTF_Quit. Resetting the flag lets the destructor run after
    // shutdown() without quitting twice.
    void close() {
        for (auto& [k, f] : fonts)
            TTF_CloseFont(f);
        fonts.clear();
        if (initialised) TTF_Quit();
        initialised = false;
    }
};

FontCache& cache() {
    static FontCache c;
    return c;
}

TTF_Font* font(int size, bool bold, std::string& error, bool italic = false) {
    FontCache& c = cache();
    if (!c.initialised) {
        // A failed start leaves the flag false, so the next call tries again.
        if (TTF_Init() != 0) {
            error = std::string("SDL2_ttf could not start: ") + TTF_GetError();
            return nullptr;
        }
        c.initialised = true;
    }
    // Clamping comes before the key is made, so sizes 2000 and 5000 share the entry for 1024, and
    // 0 opens as 1.
    size = std::clamp(size, 1, 1024);
    // Bold adds 1 and italic adds 2, so bold italic is 3, the last entry of kPaths.
    int style = (bold ? 1 : 0) + (italic ? 2 : 0);
    auto key = std::make_pair(style, size);
    if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
    const char* path = kPaths[style];
    TTF_Font* f = TTF_OpenFont(path, size);
    // Failures are not cached, so a font installed later is found on the next request.
    if (!f) {
        error = std::string("the UI font ") + path + " could not be opened (" + TTF_GetError() +
                "): install the fonts-dejavu-core package";
        return nullptr;
    }
    c.fonts[key] = f;
    return f;
}

} // namespace

bool Font::available(std::string& error) {
    // Tries regular and bold only, and stops at the first failure, so `error` describes that one.
    return font(16, false, error) && font(16, true, error);
}

bool Font::render(std::string_view utf8, int pixelSize, bool bold, Color color, Bitmap& out,
                  std::string& error, bool italic) {
    TTF_Font* f = font(pixelSize, bold, error, italic);
    if (!f) return false;
    std::string text(utf8);
    // SDL2_ttf treats text of zero width as an error, so an empty string gets a bitmap one pixel
    // wide and one line high.
    if (text.empty()) {
        out = Bitmap(1, TTF_FontHeight(f));
        return true;
    }
    // Glyphs are drawn at full alpha; color.a is applied to the finished pixels at the end.
    SDL_Color c{colorByte(color.r), colorByte(color.g), colorByte(color.b), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), c);
    if (!s) {
        error = std::string("text could not be drawn: ") + TTF_GetError();
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the alpha loop
    // below counts on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) {
        error = std::string("text could not be converted: ") + SDL_GetError();
        return false;
    }
    out = Bitmap();
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    // SDL may pad its rows, so the source advances by pitch while the bitmap is packed at width *
    // 4.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * out.width * 4],
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Starts at the first alpha byte and steps a whole pixel. Adding 0.5 rounds: 255 at alpha 0.5
    // is 127.5, stored as 128.
    if (color.a < 1)
        for (std::size_t i = 3; i < out.rgba.size(); i += 4)
            out.rgba[i] = static_cast<std::uint8_t>(out.rgba[i] * std::clamp(color.a, 0.0f, 1.0f) + 0.5f);
    return true;
}

Vec2 Font::measure(std::string_view utf8, int pixelSize, bool bold, bool italic) {
    std::string error;
    TTF_Font* f = font(pixelSize, bold, error, italic);
    if (!f) return {};
    int w = 0, h = 0;
    std::string text(utf8);
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

int Font::lineHeight(int pixelSize, bool bold, bool italic) {
    std::string error;
    TTF_Font* f = font(pixelSize, bold, error, italic);
    // Without a font the pixel size stands in, so stacked lines still get some spacing; ascent()
    // does the same.
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

int Font::ascent(int pixelSize, bool bold, bool italic) {
    std::string error;
    TTF_Font* f = font(pixelSize, bold, error, italic);
    return f ? TTF_FontAscent(f) : pixelSize;
}

void Font::shutdown() {
    cache().close();
}

} // namespace engine
