// Canvases and rect layout. Screen-space UI is authored in reference pixels of a canvas 720 high
// (1280 wide at 16:9) with its origin at the top-left and y growing downwards; the canvas takes
// the window's width, so widgets pinned to edges and corners follow the window's shape.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace engine {

class SceneObject;
class World;

/// Size of the reference canvas in reference pixels: a 16:9 window's canvas, and the layout space
/// of everything under no canvas.
inline constexpr Vec2 kReferenceCanvasSize{1280, 720};
/// The narrowest canvas (4:3): a window narrower than that keeps this width and gains height, so
/// the widgets of a 4:3 screen still fit side by side.
inline constexpr float kMinimumCanvasWidth = 960;

/// Distances in from the four edges of a rectangle.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};

/// The smallest a touch target (a button or slider, on its short side) and a text may be drawn,
/// in window pixels: a phone's screen asks for 7 mm under a thumb and text that can be read at
/// arm's length, however few reference pixels its layout gives them. Zero: as authored.
struct MinimumSizes {
    float target = 0;
    float text = 0;
    bool operator==(const MinimumSizes&) const = default;
};

/// An axis-aligned rectangle in reference pixels: origin top-left, y down.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool empty() const { return !(width > 0 && height > 0); }
    /// Left and top edges inside, right and bottom edges outside, so neighbours never both hit.
    bool contains(Vec2 p) const {
        return !empty() && p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const ScreenRect&) const = default;
};

/// How the UI sits in a window: the canvas is 720 reference pixels high and as wide as the
/// window's shape makes it (a wide phone gains width rather than side bars), scaled by
/// window height / 720; below 4:3 it keeps 960 wide and grows in height instead. The safe area is
/// the part of the canvas clear of notches and rounded corners: screen-space canvases lay their
/// widgets out in it, while full-screen backgrounds may reach past it to the window's edges.
struct CanvasFit {
    float scale = 1;
    Vec2 size = kReferenceCanvasSize; ///< the whole window in reference pixels
    Insets safeArea;                  ///< in reference pixels
    MinimumSizes minimum;             ///< in reference pixels

    /// `safeAreaPixels` and `minimumPixels` are measured in window pixels; insets that leave less
    /// than a quarter of the window are cut back to that, so a bad flag cannot make the UI vanish,
    /// and minimums past a third of the window's height to that.
    static CanvasFit forWindow(Vec2 windowSize, Insets safeAreaPixels = {}, MinimumSizes minimumPixels = {});
    ScreenRect screen() const { return {0, 0, size.x, size.y}; }
    ScreenRect safeRect() const {
        return {safeArea.left, safeArea.top, size.x - safeArea.left - safeArea.right,
                size.y - safeArea.top - safeArea.bottom};
    }
    Vec2 toCanvas(Vec2 windowPos) const { return {windowPos.x / scale, windowPos.y / scale}; }
    Vec2 toWindow(Vec2 canvasPos) const { return {canvasPos.x * scale, canvasPos.y * scale}; }
};

/// The fit of the window a world's UI is shown in (the UI system's; the 1280×720 reference
/// canvas when the world has no UI system).
CanvasFit screenFitOf(const World& world);

/// Root of a UI tree. Screen-space canvases are drawn over the 3-D view, lower sortOrder first;
/// a world-space canvas is placed in the 3-D world by its object's transform (floating labels)
/// and takes no pointer input.
class Canvas : public Component {
public:
    int sortOrder = 0;
    bool worldSpace = false;
    /// World units per reference pixel of a world-space canvas.
    float worldScale = 0.01f;
    /// A world-space canvas turns to face the camera each frame (labels above racers).
    bool faceCamera = true;

    /// The canvas's own rectangle: the window's safe area for a screen-space canvas; for a
    /// world-space one, (0, 0) and the size of its Rect (the reference size when it has none).
    ScreenRect rootRect() const;

    static void describe(TypeBuilder<Canvas>& t);
};

/// Layout of a UI object inside its parent's rect, in reference pixels with y down.
/// The anchors pick a point or box of the parent (0..1 each way, (0, 0) its top-left); `position`
/// moves the pivot from the anchors' point; `size` is the size, or with anchors apart the amount
/// added to the anchor box (so size (0, 0) with anchors (0, 0)-(1, 1) fills the parent).
/// An object's scale scales it and its children about its pivot; its position and rotation in
/// the 3-D sense are not used. UI objects without a Rect fill their parent.
class Rect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};
    /// Lays the object out as if its parent reached past the safe area to the window's edges,
    /// on each side where the parent lies along the safe area's edge: dimming backdrops and fades
    /// cover the whole window while the widgets beside them keep clear of the notch.
    bool ignoreSafeArea = false;

    /// Where the object is on its canvas, in reference pixels.
    ScreenRect screenRect() const;

    static void describe(TypeBuilder<Rect>& t);
};

/// One object's placement while walking down a canvas: its rect in the layout space and the
/// scale-and-offset that maps that space onto the canvas (scales of the objects above it).
struct LayoutFrame {
    ScreenRect rect;
    Vec2 scale{1, 1};
    Vec2 offset;
    /// How far each edge of `rect` is from the window's edge, on the sides where the rect lies
    /// along the safe area's edge (0 elsewhere): what an ignoreSafeArea child may grow by.
    Insets bleed;
    /// The smallest side a button or slider is laid out with, on the canvas (reference pixels):
    /// a smaller one grows about its pivot.
    float minimumTarget = 0;

    static LayoutFrame root(const Canvas& canvas);
    /// The frame of `child` (one of this frame's object's children).
    LayoutFrame child(const SceneObject& child) const;
    ScreenRect screenRect() const;
};

/// The live screen-space canvases of the world in hierarchy order (one per object, its first).
std::vector<Canvas*> screenCanvases(const World& world);
/// The live world-space canvases of the world in hierarchy order (one per object, its first).
std::vector<Canvas*> worldCanvases(const World& world);

/// The nearest Canvas on the object or its ancestors (enabled or not); null when there is none.
Canvas* canvasOf(const SceneObject& object);
/// The object's rect on its canvas; an object under no canvas is laid out on the reference canvas.
ScreenRect screenRectOf(const SceneObject& object);

} // namespace engine
