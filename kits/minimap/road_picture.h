// The minimap's picture of the ground: every surface of the scene drawn with one of the map's
// materials, seen from above and painted once into a texture. Roads come from the scene itself,
// so a new level or a new street needs no map of its own.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
class SceneObject;
} // namespace engine

namespace kits {

/// Surfaces drawn with `material` are painted on the map in `color`. Layers paint in list order,
/// so later ones cover earlier ones (roads over pavements).
struct MapLayer {
    std::string material;
    engine::Color color = engine::Color::white();

    static void describe(engine::TypeBuilder<MapLayer>& t);
};

/// One surface seen from above: the convex outline of its mesh on the ground plane.
struct Footprint {
    engine::Ref<engine::SceneObject> object;
    int layer = 0;
    /// World (x, z) corners, counter-clockwise seen from above.
    std::vector<engine::Vec2> outline;
};

/// The ground picture and where it lies in the world. North (+Z) is the picture's top.
class RoadPicture {
public:
    /// Finds every mesh renderer, active or not, whose material is one of the layers'.
    void collect(engine::World& world, const std::vector<MapLayer>& layers);
    /// Paints the footprints whose objects are active now; the area stays the one that holds
    /// every footprint found, so the mapping never moves when levels come and go.
    void paint(const std::vector<MapLayer>& layers, engine::Color ground, float texelsPerMetre, float margin);
    /// True when a footprint's object became active or inactive since the last paint.
    bool stale() const;

    const std::vector<Footprint>& footprints() const { return m_footprints; }
    const std::shared_ptr<engine::Texture>& texture() const { return m_texture; }
    /// World x/z of the picture's west and south edges, and its size in metres.
    engine::Vec2 origin() const { return m_origin; }
    engine::Vec2 size() const { return m_size; }
    /// The picture point (0..1 from the top-left) of a world position.
    engine::Vec2 uvOf(engine::Vec3 world) const;
    /// The colour painted at a world position (tests read the picture through it).
    engine::Color colorAt(engine::Vec3 world) const;

private:
    std::vector<Footprint> m_footprints;
    std::vector<bool> m_painted; // which footprints were active at the last paint
    std::shared_ptr<engine::Texture> m_texture;
    engine::Vec2 m_origin, m_size{1, 1};
};

} // namespace kits
