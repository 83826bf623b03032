// Rich-text layout for the UI: styled runs broken into lines at spaces within a width, each line
// aligned, all drawn into one RGBA image with every run in its own colour, weight and size.
// CPU only, so the layout can be checked without GL.
#pragma once

#include "engine/render/texture.h"
#include "engine/ui/graphics.h"

#include <string>
#include <vector>

namespace engine {

struct TextLayoutOptions {
    int fontSize = 24;     ///< for runs that do not set their own size, in reference pixels
    float pixelScale = 1;  ///< image pixels per reference pixel (the canvas scale)
    float minimumSize = 0; ///< no run is drawn smaller, in reference pixels (a phone's smallest text)
    float wrapWidth = 0;   ///< in image pixels; 0 or less: no wrapping
    HorizontalAlign align = HorizontalAlign::Left;
};

struct TextLayout {
    Bitmap image; ///< the text block, just large enough for it
    int lines = 0;
};

/// Lays out and draws `runs`; false with `error` when the font is missing.
bool layoutText(const std::vector<TextRun>& runs, const TextLayoutOptions& options, TextLayout& out,
                std::string& error);

} // namespace engine
