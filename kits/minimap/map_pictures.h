// The minimap's small pictures: marker shapes and the frame, drawn white with a dark rim so one
// picture serves every colour (views tint them) and reads on light roads and dark ground alike.
#pragma once

#include "engine/core/registry_fwd.h"
#include "engine/core/value.h"
#include "engine/render/texture.h"

#include <memory>
#include <optional>

namespace kits {

/// Shapes of map markers. Authored by name: "dot", "ring", "diamond", "flag", "arrow".
enum class MarkerShape { Dot, Ring, Diamond, Flag, Arrow };

/// The picture of a shape (pointing up for the arrow), made once and shared.
std::shared_ptr<engine::Texture> markerPicture(MarkerShape shape);
/// A frame for a round or square map: a light band with a dark rim on both sides.
std::shared_ptr<engine::Texture> framePicture(bool round);

} // namespace kits

template <>
struct engine::FieldTraits<kits::MarkerShape> : engine::PlainCopy<kits::MarkerShape> {
    static void read(kits::MarkerShape& out, const engine::FieldSource& s);
    static std::optional<engine::Scalar> get(const kits::MarkerShape& v);
};
