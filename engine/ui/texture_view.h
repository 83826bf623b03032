// A turned, zoomed window onto a texture, drawn in a UI rect and optionally cut to the ellipse
// inside it. Images only ever show a whole picture upright; maps, compass needles and dials need
// to turn a picture and look at part of it.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"

#include <memory>
#include <string>

namespace engine {

struct ScreenRect;

/// Shows part of a texture in the object's rect: texture point `center` (0..1 from the picture's
/// top-left) sits at the rect's centre, the rect's width and height show `span` of the picture's
/// width and height, and the picture turns `rotation` degrees clockwise about the rect's centre.
/// Keep the rect square (and the span's two parts in the texture's proportions) so a turned
/// picture keeps its shape. Outside the texture the edge texels repeat (clamp the texture).
/// Views take no touches.
class TextureView : public Component {
public:
    /// Name of a texture asset; `picture` wins when set.
    std::string texture;
    /// A texture made at run time (a kit's own drawing); not authored.
    std::shared_ptr<Asset> picture;
    Color color = Color::white();
    Vec2 center{0.5f, 0.5f};
    Vec2 span{1, 1};
    float rotation = 0;
    /// Draw only the ellipse inside the rect (a round map or badge).
    bool round = false;

    /// The texture point (0..1 from the top-left) shown at `point` of a view laid out in `rect`,
    /// both in the same canvas space. The renderer draws with this, so tests can check it.
    Vec2 uvAt(const ScreenRect& rect, Vec2 point) const;

    static void describe(TypeBuilder<TextureView>& t);
};

} // namespace engine
