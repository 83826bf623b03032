// The UI font (DejaVu Sans: regular, bold, oblique, bold oblique, through SDL2_ttf): rasterises
// text into RGBA images for label textures and the UI. Works without a window or a GL context.
#pragma once

#include "engine/core/math.h"
#include "engine/render/texture.h"

#include <string>
#include <string_view>

namespace engine {

class Font {
public:
    /// True when the font files can be opened; otherwise `error` names the missing file and package.
    static bool available(std::string& error);
    /// Text of one line drawn in `color` on a transparent image just large enough for it.
    static bool render(std::string_view utf8, int pixelSize, bool bold, Color color, Bitmap& out,
                       std::string& error, bool italic = false);
    /// Size in pixels of one line of text; {0, 0} when the font is missing.
    static Vec2 measure(std::string_view utf8, int pixelSize, bool bold, bool italic = false);
    /// Distance between two baselines, and from the top of a line to its baseline.
    static int lineHeight(int pixelSize, bool bold, bool italic = false);
    static int ascent(int pixelSize, bool bold, bool italic = false);
    /// Closes every opened size (tests; the process exit also does it).
    static void shutdown();
};

} // namespace engine
