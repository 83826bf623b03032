// The minimap: a round (or square) corner map of the scene's own roads, painted once from the
// surfaces the content marks with its road materials, turning with the followed bike or held
// north-up, with the bike's arrow at the centre and markers that follow objects, kept on the
// map's edge when they are off it. The ride only ever hides it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/canvas.h"
#include "engine/ui/texture_view.h"
#include "kits/minimap/map_pictures.h"
#include "kits/minimap/road_picture.h"

#include <string>
#include <vector>

namespace kits {

/// How a marker looks.
struct MarkerStyle {
    MarkerShape shape = MarkerShape::Dot;
    engine::Color color = engine::Color::white();
    /// Reference pixels across.
    float size = 16;
    /// The marker turns with its object's heading (racers' arrows); others stay upright.
    bool turnsWithObject = false;
};

/// Objects of the scene that get a marker by themselves: those carrying `tag`, a component of
/// type `component` (by its registered name) and a name starting with `name`, each only when
/// given. The first rule an object meets is the one it gets, so a narrow rule goes first; the
/// markers of earlier rules are drawn over those of later ones.
struct MarkerRule {
    std::string tag;
    std::string component;
    std::string name;
    MarkerShape shape = MarkerShape::Dot;
    engine::Color color = engine::Color::white();
    float size = 16;

    static void describe(engine::TypeBuilder<MarkerRule>& t);
};

/// A marker on the map and the object it follows.
struct MapMarker {
    engine::Ref<engine::SceneObject> follows;
    MarkerStyle style;
    engine::Ref<engine::SceneObject> view; ///< the marker's own UI object under the map
    /// Where it was put last frame (reference pixels from the map's centre, y down), and whether
    /// it had to be pulled in to the edge to stay on the map.
    engine::Vec2 position;
    bool onEdge = false;
};

/// On the minimap's UI object (a Rect, anchored where the map should sit). Hiding deactivates
/// that object, so hiding through the component and hiding the object are the same thing. The
/// map makes its own parts as children the first time it is shown: the road picture, the
/// frame, the markers and the arrow.
class Minimap : public engine::Component {
public:
    /// What the map follows; when empty (or inactive) the first active object tagged `targetTag`.
    engine::Ref<engine::SceneObject> target;
    std::string targetTag = "Player";
    /// North stays up and the arrow turns, instead of the map turning under a fixed arrow.
    bool northUp = false;
    bool round = true;
    /// Metres of world across the map's width.
    float metresAcross = 260;
    /// The surfaces drawn, by material, and the ground under them.
    std::vector<MapLayer> layers;
    engine::Color groundColor{0.08f, 0.1f, 0.13f, 0.92f};
    float texelsPerMetre = 2;
    /// Ground left round the outermost surface, metres.
    float margin = 60;
    engine::Color frameColor{0.85f, 0.88f, 0.92f, 1};
    engine::Color arrowColor{0.96f, 0.26f, 0.21f, 1};
    float arrowSize = 24;
    std::vector<MarkerRule> markerRules;

    void hide();
    void show();
    bool shown() const;
    void setNorthUp(bool on);
    void toggleNorthUp();

    /// The followed object's heading in degrees: 0 facing +Z (north), 90 facing +X (east).
    float heading() const;
    /// Degrees the map picture turns clockwise on screen: minus the heading when heading-up.
    float mapRotation() const;
    /// Where a world point is drawn, in reference pixels from the map's centre (y down), before
    /// any clamping: the followed object is at (0, 0) and its way ahead is up when heading-up.
    engine::Vec2 mapPoint(engine::Vec3 world) const;
    /// `p` pulled in to the map's edge, less `inset`, when it lies outside; `onEdge` tells.
    engine::Vec2 keepOnMap(engine::Vec2 p, float inset, bool& onEdge) const;
    /// Reference pixels of map per metre of world.
    float pixelsPerMetre() const;

    /// Puts a marker on the map that follows `object` until the object is destroyed or the
    /// marker removed; adding one for an object that has one restyles it. Returns its UI object.
    engine::SceneObject* addMarker(engine::SceneObject& object, const MarkerStyle& style = {});
    void removeMarker(const engine::SceneObject& object);
    /// The marker following `object`, null when it has none.
    const MapMarker* markerFor(const engine::SceneObject& object) const;
    const std::vector<MapMarker>& markers() const { return m_markers; }

    /// The painted ground (empty until the map was first shown).
    const RoadPicture& roads() const { return m_roads; }
    /// The map's parts, once made.
    engine::TextureView* mapView() const { return m_mapView.get(); }
    engine::TextureView* arrow() const { return m_arrow.get(); }

    void onStart() override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<Minimap>& t);

private:
    void build();
    void scanScene();
    engine::SceneObject* followed();
    void place(MapMarker& m);
    engine::Vec2 mapSize() const;

    bool m_built = false;
    bool m_scanned = false;
    RoadPicture m_roads;
    std::vector<MapMarker> m_markers;
    engine::Ref<engine::TextureView> m_mapView;
    engine::Ref<engine::TextureView> m_frame;
    engine::Ref<engine::TextureView> m_arrow;
    engine::Ref<engine::SceneObject> m_markerLayer;
    engine::Ref<engine::SceneObject> m_found;
    int m_searchWait = 0;
};

/// Registers Minimap, its records and the UI and render types it relies on.
void registerMinimapTypes();

} // namespace kits
