// Materials and models. A material is shared by everything that names it, so changing its colour
// at run time recolours every bike, wall or sign that uses it; a model groups meshes with their
// materials and local placements (a bike, a rider, a street lamp, a tree).
#pragma once

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class FieldSource;

class Material : public Asset {
public:
    static constexpr const char* kAssetType = "material";

    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    /// Light the surface gives off by itself (signs, lamp globes, brake lights).
    Color emission = Color::black();
    /// Texture repeats across a face, and the shift of its origin.
    Vec2 tiling{1, 1};
    Vec2 offset;
    /// `tiling` counts repeats per metre of the object's own size, face by face (boxes), so one
    /// material gives walls of any size windows of the same size.
    bool tileBySize = false;
    /// Colour and texture only, no lighting or fog (skies, markers, effects).
    bool unlit = false;
    /// Strength of the sun's highlight and the sky's reflection (paint, chrome, glass); lit per
    /// pixel above the lowest quality level. 0 is matt, lit per vertex.
    float specular = 0;
    /// How tight the highlight is: the exponent of the Blinn-Phong lobe.
    float glossiness = 32;
    /// Under the scene's Night lighting, how brightly the lit rooms of its texture shine: the
    /// texels whose alpha is below 1 (a facade's lit windows) give off light by 1 − alpha.
    float windowGlow = 0;

    /// Blended after the opaque pass when its colour is see-through.
    bool transparent() const { return color.a < 0.999f; }

    static std::shared_ptr<Material> make(Color color, std::shared_ptr<Texture> texture = nullptr);
    /// Reads a "material" asset definition.
    static std::shared_ptr<Material> load(const FieldSource& definition);
};

/// One piece of a model: a mesh drawn with a material at a placement inside the model.
struct ModelPart {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};

    Mat4 localMatrix() const { return Mat4::trs(position, rotation, scale); }
};

class Model : public Asset {
public:
    static constexpr const char* kAssetType = "model";

    std::vector<ModelPart> parts;

    /// Box around every part in model space.
    Bounds bounds() const;
    /// Reads a "model" asset definition: {"parts": [{"mesh": name or {shape...}, "material": name or
    /// {colour...}, "position", "rotation", "scale", "name"}]}.
    static std::shared_ptr<Model> load(const FieldSource& definition);
};

/// Registers the "mesh", "texture", "material" and "model" asset kinds (part of registerRenderTypes).
void registerRenderAssetKinds();

} // namespace engine
