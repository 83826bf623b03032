// Pictures of the world's surfaces, made from a few numbers at load so no picture file ships:
// asphalt, paving, brick, concrete, grass, kerbs, building fronts with window grids, the soft
// contact shadow under a vehicle, the sky's clouds and a tyre's tread and side walls. Every one tiles
// seamlessly.
#pragma once

#include "engine/render/texture.h"

#include <cstdint>
#include <string>

namespace engine {

struct SurfaceRecipe {
    std::string pattern; ///< asphalt, paving, brick, concrete, grass, kerb, facade, blob, clouds or tread
    int width = 128, height = 128;
    Color color = Color::white();  ///< the main material
    Color color2 = Color::black(); ///< joints, mortar, flecks, glass, the kerb's second colour
    float grain = 0.5f;            ///< 0..1: how much fine noise breaks up the colour
    float wear = 0.0f;             ///< 0..1: stains, tyre-polished tracks, faded paint
    int count = 4; ///< rows of bricks or slabs, kerb blocks, floors of a facade bay, tread blocks round
    std::uint32_t seed = 1;
    std::string wall = "plain"; ///< facade: the wall between windows, plain, brick, concrete or glass
};

/// True when `pattern` is one of the surface patterns.
bool isSurfacePattern(const std::string& pattern);
/// The picture of a recipe (assumes its numbers were checked: sizes 1..4096, the rest in range).
Bitmap makeSurface(const SurfaceRecipe& recipe);

} // namespace engine
