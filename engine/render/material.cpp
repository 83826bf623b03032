// Material and model assets, and the loaders that let content/assets define them.
#include "engine/render/material.h"

#include "engine/core/field_source.h"
#include "engine/core/registry.h"
#include "engine/render/asset_fields.h"

#include <limits>

namespace engine {
namespace {

// Fills `m` from a definition for both Material::load and the in-place materials of Model::load,
// so the two accept the same members and limits. Members the definition leaves out keep the value
// `m` came with.
void readMaterialFields(Material& m, const FieldSource& def) {
    using namespace render_detail;
    checkMembers(def, "material",
                 {"color", "mainTexture", "emission", "tiling", "offset", "unlit", "tileBySize", "specular",
                  "glossiness"});
    readMember(def, "color", m.color);
    readMember(def, "mainTexture", m.mainTexture);
    readMember(def, "emission", m.emission);
    readMember(def, "tiling", m.tiling);
    readMember(def, "offset", m.offset);
    readMember(def, "unlit", m.unlit);
    readMember(def, "tileBySize", m.tileBySize);
    readMember(def, "specular", m.specular);
    readMember(def, "glossiness", m.glossiness);
    // The ranges are tested on the final values, after reading. The defaults, 0 and 32, pass, so
    // on a freshly made material a failure means the definition has the member, and def.member()
    // can be dereferenced to report the fault there.
    if (m.specular < 0 || m.specular > 1)
        def.member("specular")->fail("a specular strength from 0 (matt) to 1 (chrome)");
    if (m.glossiness < 1 || m.glossiness > 256)
        def.member("glossiness")->fail("a glossiness from 1 (broad sheen) to 256 (pin-point highlight)");
}

} // namespace

std::shared_ptr<Material> Material::make(Color color, std::shared_ptr<Texture> texture) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->mainTexture = std::move(texture);
    return m;
}

std::shared_ptr<Material> Material::load(const FieldSource& def) {
    auto m = std::make_shared<Material>();
    readMaterialFields(*m, def);
    return m;
}

// Merges the boxes of the placed parts, not their vertices, so a turned part can count as larger
// than it is: a ball 1 across, turned 45 degrees about Y, adds a box about 1.41 wide.
Bounds Model::bounds() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first part's box replaces both corners whatever its position.
    Bounds out{{inf, inf, inf}, {-inf, -inf, -inf}};
    bool any = false;
    for (const ModelPart& p : parts) {
        if (!p.mesh || p.mesh->positions.empty()) continue;
        Bounds b = transformedBounds(p.mesh->bounds(), p.localMatrix());
        out.min = {std::min(out.min.x, b.min.x), std::min(out.min.y, b.min.y), std::min(out.min.z, b.min.z)};
        out.max = {std::max(out.max.x, b.max.x), std::max(out.max.y, b.max.y), std::max(out.max.z, b.max.z)};
        any = true;
    }
    // With no part that has vertices, `out` is still infinite and inside out, so a default box is
    // returned instead.
    return any ? out : Bounds{};
}

std::shared_ptr<Model> Model::load(const FieldSource& def) {
    using namespace render_detail;
    checkMembers(def, "model", {"parts"});
    auto parts = def.member("parts");
    // The loop below dereferences `parts`, so this relies on fail() not returning.
    if (!parts || parts->kind() != FieldSource::Kind::Array)
        def.fail("a \"parts\" array of {mesh, material, ...}");
    auto model = std::make_shared<Model>();
    for (std::size_t i = 0; i < parts->size(); ++i) {
        auto p = parts->element(i);
        checkMembers(*p, "model part", {"name", "mesh", "material", "position", "rotation", "scale"});
        ModelPart part;
        readMember(*p, "name", part.name);
        // Parts may name shared assets or define their own mesh and material in place.
        auto mesh = p->member("mesh");
        if (!mesh) p->fail("a part with a \"mesh\"");
        if (mesh->kind() == FieldSource::Kind::Object)
            part.mesh = Mesh::load(*mesh);
        else
            readField(part.mesh, *mesh);
        // The material is optional, unlike the mesh: without one the part's pointer stays null.
        if (auto mat = p->member("material")) {
            if (mat->kind() == FieldSource::Kind::Object) {
                // An in-place material belongs to this part alone, so recolouring it leaves other
                // parts as they are, whereas a named one is shared.
                part.material = std::make_shared<Material>();
                readMaterialFields(*part.material, *mat);
            } else {
                readField(part.material, *mat);
            }
        }
        readMember(*p, "position", part.position);
        readMember(*p, "rotation", part.rotation);
        readMember(*p, "scale", part.scale);
        model->parts.push_back(std::move(part));
    }
    return model;
}

// The lambdas fit the loaders, which need only the definition, to the catalogue's two-argument
// signature.
void registerRenderAssetKinds() {
    AssetCatalogue::registerKind("mesh", [](const FieldSource& d, AssetCatalogue&) { return Mesh::load(d); });
    AssetCatalogue::registerKind("texture",
                                 [](const FieldSource& d, AssetCatalogue&) { return Texture::load(d); });
    AssetCatalogue::registerKind("material",
                                 [](const FieldSource& d, AssetCatalogue&) { return Material::load(d); });
    AssetCatalogue::registerKind("model",
                                 [](const FieldSource& d, AssetCatalogue&) { return Model::load(d); });
}

} // namespace engine
