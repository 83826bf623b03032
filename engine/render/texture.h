// Textures: RGBA images generated from parameters (solid, checker, stripes, gradient, text label,
// icons, and the world's surfaces of surface_patterns.h)
// with their whole mip chain kept on the CPU, so headless runs build them without GL and the
// renderer can honour the global mip limit by simply skipping the largest levels on upload.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FieldSource;

/// An RGBA8 picture, rows from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = Color::clear());
    bool empty() const { return width <= 0 || height <= 0; }
    void set(int x, int y, Color c);
    Color get(int x, int y) const;
    /// Half the size (at least 1×1), each texel the average of the 2×2 block above it.
    Bitmap halved() const;
};

/// Byte of a colour channel, rounded and limited to 0..255.
std::uint8_t colorByte(float channel);

class Texture : public Asset {
public:
    static constexpr const char* kAssetType = "texture";

    enum class Filter { Point, Bilinear, Trilinear };
    enum class Wrap { Repeat, Clamp };

    /// Mip levels skipped on upload, for every texture (0: full size). Lowered memory on small
    /// devices; changing it re-uploads textures the next time they are drawn.
    static inline int globalMipmapLimit = 0;

    Filter filter = Filter::Trilinear;
    Wrap wrap = Wrap::Repeat;

    Texture();
    /// Takes the top level and builds the mip chain below it (just the one level without mips).
    void setImage(Bitmap top, bool mipmaps = true);
    const std::vector<Bitmap>& mips() const;
    int width() const { return mips().empty() ? 0 : mips()[0].width; }
    int height() const { return mips().empty() ? 0 : mips()[0].height; }
    bool hasMipmaps() const { return mips().size() > 1; }
    /// The largest level that is uploaded under the current globalMipmapLimit.
    int firstUploadedLevel() const;
    /// Where the picture is not fully transparent, with a margin for filtering, as fractions of its
    /// width and height from the top left: {x0, y0, x1, y1}, empty (x1 <= x0) when nothing shows.
    /// An icon drawn over just this part looks the same and costs less fill.
    std::array<float, 4> visibleBounds() const;

    std::uint64_t version() const { return m_version; }
    std::uint64_t id() const { return m_id; }

    static std::shared_ptr<Texture> fromImage(Bitmap image, bool mipmaps = true);
    /// A picture drawn on a thread of its own, mip chain included: the texture can be handed out at
    /// once, and whatever first reads its pixels waits for them. Slow recipes (icons, surfaces) load
    /// side by side this way. Without threads it is drawn by its first reader, so a screen that
    /// never shows it (the menu, for the streets' surfaces) does not wait for it.
    static std::shared_ptr<Texture> drawnLater(std::function<Bitmap()> draw, bool mipmaps = true);
    static std::shared_ptr<Texture> solid(Color c, int size = 4);
    static std::shared_ptr<Texture> checker(int width, int height, Color a, Color b, int cells = 8);
    /// `count` stripes of alternating colour, across the width (or down the height when vertical).
    static std::shared_ptr<Texture> stripes(int width, int height, Color a, Color b, int count = 8,
                                            bool vertical = false);
    /// From `a` to `b` left to right (top to bottom when vertical).
    static std::shared_ptr<Texture> gradient(int width, int height, Color a, Color b, bool vertical = false);
    /// Darkens the picture from full brightness at its top row to `bottom` times it at the last
    /// row: a ramp's foot in shade and its lip in the light, so its slope reads from afar.
    void shade(float bottom);
    /// Text drawn with the UI font; null with `error` when the font cannot be had or the label,
    /// padding included, would be more than 4096 pixels a side.
    static std::shared_ptr<Texture> label(const std::string& text, int fontSize, Color color,
                                          Color background, bool bold, int padding, std::string& error);

    /// Reads a "texture" asset definition ("pattern": solid|checker|stripes|gradient|label|
    /// shapes, or a surface: asphalt|paving|brick|concrete|grass|kerb|facade|blob|clouds with
    /// "grain", "wear", "seed" and "wall"; and "shade" for any of them).
    static std::shared_ptr<Texture> load(const FieldSource& definition);

private:
    // The pixels of a picture still being drawn, taken into m_mips by the first reader.
    mutable std::function<std::vector<Bitmap>()> m_pending;
    mutable std::once_flag m_drawn;
    mutable std::vector<Bitmap> m_mips;
    std::uint64_t m_version = 1;
    mutable std::uint64_t m_boundsVersion = 0;
    mutable std::array<float, 4> m_bounds{};
    std::uint64_t m_id;
};

} // namespace engine
