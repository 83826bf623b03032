// The texture view's mapping from a point of its rect to a point of its picture. Turning happens
// in canvas pixels, before the span scales to texture units, so a square view turns without
// shearing.
#include "engine/ui/texture_view.h"

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

#include <cmath>

namespace engine {

Vec2 TextureView::uvAt(const ScreenRect& rect, Vec2 point) const {
    if (rect.empty()) return center;
    const Vec2 d = point - rect.center();
    // The picture turns clockwise on screen, so the texture is read turned the other way.
    const float a = -rotation * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    const Vec2 turned{d.x * c - d.y * s, d.x * s + d.y * c};
    return {center.x + turned.x / rect.width * span.x, center.y + turned.y / rect.height * span.y};
}

void TextureView::describe(TypeBuilder<TextureView>& t) {
    t.property<bool>("enabled", &TextureView::enabled, &TextureView::setEnabled)
        .field("texture", &TextureView::texture)
        .field("color", &TextureView::color)
        .field("center", &TextureView::center)
        .field("span", &TextureView::span)
        .field("rotation", &TextureView::rotation)
        .field("round", &TextureView::round);
}

} // namespace engine
