// Canvases and rect layout. Every screen-space UI is authored on one 1280×720 reference canvas
// with its origin at the top-left and y growing downwards, so scenes never depend on the window.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class SceneObject;

/// Size of the reference canvas in reference pixels.
inline constexpr Vec2 kReferenceCanvasSize{1280, 720};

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

/// How the reference canvas sits in a window: scaled uniformly by min(w/1280, h/720) and centred,
/// so the whole canvas is always visible and the spare width or height is left as side bars.
/// We chose the letterbox over matching the height so a scenario taps the same layout whatever
/// window it runs in.
struct CanvasFit {
    float scale = 1;
    Vec2 offset; ///< window pixels of the canvas's top-left corner

    static CanvasFit forWindow(Vec2 windowSize);
    Vec2 toCanvas(Vec2 windowPos) const {
        return {(windowPos.x - offset.x) / scale, (windowPos.y - offset.y) / scale};
    }
    Vec2 toWindow(Vec2 canvasPos) const {
        return {offset.x + canvasPos.x * scale, offset.y + canvasPos.y * scale};
    }
};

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

    /// The canvas's own rectangle: the whole reference canvas for a screen-space canvas; for a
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

    static LayoutFrame root(const Canvas& canvas);
    /// The frame of `child` (one of this frame's object's children).
    LayoutFrame child(const SceneObject& child) const;
    ScreenRect screenRect() const;
};

/// The nearest Canvas on the object or its ancestors (enabled or not); null when there is none.
Canvas* canvasOf(const SceneObject& object);
/// The object's rect on its canvas; an object under no canvas is laid out on the reference canvas.
ScreenRect screenRectOf(const SceneObject& object);

} // namespace engine
