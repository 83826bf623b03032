// The minimap stand-in: a small corner map of the roads that scrolls under the followed bike,
// with an arrow for the bike and a marker on a ring showing which way it faces. The ride only
// ever hides it; the rest is here so a player sees where the streets go.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

namespace kits {

/// On the minimap's UI object. Hiding deactivates that object, so hiding through the component
/// and hiding the object are the same thing.
class Minimap : public engine::Component {
public:
    /// What the map follows (the bike); the map holds still while it is empty.
    engine::Ref<engine::SceneObject> target;
    /// The road picture; scrolled so the target stays at the map's centre. Optional.
    engine::Ref<engine::Rect> roads;
    /// The bike's arrow at the centre; its object's rotation follows the heading. Optional.
    engine::Ref<engine::Rect> arrow;
    /// A dot on a ring round the arrow, on the side the target faces. Optional.
    engine::Ref<engine::Rect> headingMarker;
    /// The world point drawn at the road picture's pivot.
    engine::Vec3 mapOrigin;
    /// Reference pixels of map per metre of world.
    float pixelsPerMetre = 0.5f;
    /// Radius of the heading marker's ring, reference pixels.
    float markerRadius = 40;

    void hide();
    void show();
    bool shown() const;
    /// The target's heading in degrees: 0 facing +Z (up the map), 90 facing +X (right).
    float heading() const;

    void lateUpdate() override;

    static void describe(engine::TypeBuilder<Minimap>& t);
};

/// Registers Minimap (and the UI types it points at).
void registerMinimapTypes();

} // namespace kits
