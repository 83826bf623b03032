// Canvas fitting, the safe area and rect layout. Layout is computed on demand from the authored fields: UI
// trees are small and pointer events rare, so nothing is cached that could go stale.
#include "engine/ui/canvas.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

// Turns a window's size into a canvas in reference pixels and places UI objects on it. CanvasFit
// picks one scale for both axes and converts window-pixel insets and minimum sizes with it.
// screenRectOf climbs from an object to its nearest canvas, then walks back down, each LayoutFrame
// deriving the next from the child's Rect and local scale. Rects stay unscaled during that walk;
// scale and offset accumulate beside them and map the last rect onto the canvas.
CanvasFit CanvasFit::forWindow(Vec2 windowSize, Insets safeAreaPixels, MinimumSizes minimumPixels) {
    CanvasFit fit;
    // The negated test also turns away NaN sizes; such a window gets the default fit, scale 1 on
    // the 1280x720 canvas, and nothing below divides by zero.
    if (!(windowSize.x > 0 && windowSize.y > 0)) return fit;
    // A 1920x1080 window gives min(1.5, 2) = 1.5 and a 1280x720 canvas; a 600x800 one gives
    // min(1.11, 0.625) = 0.625 and a 960x1280 canvas.
    fit.scale = std::min(windowSize.y / kReferenceCanvasSize.y, windowSize.x / kMinimumCanvasWidth);
    fit.size = {windowSize.x / fit.scale, windowSize.y / fit.scale};
    // Each side is capped at 3/8 of its span, in window pixels, so opposite insets together take
    // at most 3/4.
    auto side = [&](float pixels, float span) { return std::clamp(pixels, 0.0f, span * 0.375f) / fit.scale; };
    fit.safeArea = {side(safeAreaPixels.left, windowSize.x), side(safeAreaPixels.top, windowSize.y),
                    side(safeAreaPixels.right, windowSize.x), side(safeAreaPixels.bottom, windowSize.y)};
    auto least = [&](float pixels) { return std::clamp(pixels, 0.0f, windowSize.y / 3) / fit.scale; };
    fit.minimum = {least(minimumPixels.target), least(minimumPixels.text)};
    return fit;
}

ScreenRect Canvas::rootRect() const {
    if (worldSpace) {
        if (const Rect* r = object().getComponent<Rect>()) return {0, 0, r->size.x, r->size.y};
        return {0, 0, kReferenceCanvasSize.x, kReferenceCanvasSize.y};
    }
    return screenFitOf(world()).safeRect();
}

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.property<bool>("enabled", &Canvas::enabled, &Canvas::setEnabled)
        .field("sortOrder", &Canvas::sortOrder)
        .field("worldSpace", &Canvas::worldSpace)
        .field("worldScale", &Canvas::worldScale)
        .field("faceCamera", &Canvas::faceCamera);
}

ScreenRect Rect::screenRect() const {
    return screenRectOf(object());
}

void Rect::describe(TypeBuilder<Rect>& t) {
    t.field("anchorMin", &Rect::anchorMin)
        .field("anchorMax", &Rect::anchorMax)
        .field("pivot", &Rect::pivot)
        .field("position", &Rect::position)
        .field("size", &Rect::size)
        .field("ignoreSafeArea", &Rect::ignoreSafeArea);
}

LayoutFrame LayoutFrame::root(const Canvas& canvas) {
    LayoutFrame f;
    f.rect = canvas.rootRect();
    // A world-space frame keeps zero bleed and zero minimum target, so beneath it ignoreSafeArea
    // adds nothing and buttons are not enlarged.
    if (!canvas.worldSpace) {
        const CanvasFit fit = screenFitOf(canvas.world());
        f.bleed = fit.safeArea;
        f.minimumTarget = fit.minimum.target;
    }
    return f;
}

LayoutFrame LayoutFrame::child(const SceneObject& child) const {
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, position, size;
    bool bleeds = false;
    if (const Rect* r = child.getComponent<Rect>()) {
        anchorMin = r->anchorMin;
        anchorMax = r->anchorMax;
        pivot = r->pivot;
        position = r->position;
        size = r->size;
        bleeds = r->ignoreSafeArea;
    }
    ScreenRect parent = rect;
    Insets parentBleed = bleed;
    if (bleeds) {
        parent = {rect.x - bleed.left, rect.y - bleed.top, rect.width + bleed.left + bleed.right,
                  rect.height + bleed.top + bleed.bottom};
        // The widened parent already reaches the window's edges; passing the bleed on would let a
        // descendant widen by it a second time.
        parentBleed = {};
    }
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    // With anchors 0 to 1 in a parent 1280 wide at x 0, size.x -40 gives w = 1240; a centred pivot
    // at 640 then puts the left edge at 20.
    float w = ax1 - ax0 + size.x, h = ay1 - ay0 + size.y;
    Vec2 pivotPoint{lerp(ax0, ax1, pivot.x) + position.x, lerp(ay0, ay1, pivot.y) + position.y};

    LayoutFrame f;
    // Compose "scale about the pivot" onto the frames above: p -> offset + scale * (q + k (p - q)).
    Vec3 k = child.localScale();
    f.scale = {scale.x * k.x, scale.y * k.y};
    f.minimumTarget = minimumTarget;
    // Must come before f.rect is built, so that the growth spreads about the pivot. A target of 48
    // under a scale of 0.5 makes w at least 96 here, which is 48 on the canvas. A zero scale is
    // skipped to avoid dividing by it.
    if (minimumTarget > 0 && (child.getComponent<Button>() || child.getComponent<Slider>())) {
        // Grown on the canvas, so the scales above count.
        if (f.scale.x != 0) w = std::max(w, minimumTarget / std::fabs(f.scale.x));
        if (f.scale.y != 0) h = std::max(h, minimumTarget / std::fabs(f.scale.y));
    }
    f.rect = {pivotPoint.x - pivot.x * w, pivotPoint.y - pivot.y * h, w, h};
    // Keeps the pivot in place: with no scale above, a pivot at 100 and k 2 give offset 100 - 200
    // = -100, and -100 + 2 * 100 is 100 again.
    f.offset = {offset.x + scale.x * (pivotPoint.x - k.x * pivotPoint.x),
                offset.y + scale.y * (pivotPoint.y - k.y * pivotPoint.y)};
    // The bleed follows an edge laid along the parent's; a scaled object keeps none (its own
    // layout space no longer meets the window's edges in reference pixels).
    if (k.x == 1 && k.y == 1) {
        auto along = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
        const ScreenRect& r = f.rect;
        f.bleed = {along(r.x, parent.x) ? parentBleed.left : 0, along(r.y, parent.y) ? parentBleed.top : 0,
                   along(r.x + r.width, parent.x + parent.width) ? parentBleed.right : 0,
                   along(r.y + r.height, parent.y + parent.height) ? parentBleed.bottom : 0};
    }
    return f;
}

ScreenRect LayoutFrame::screenRect() const {
    float x0 = offset.x + scale.x * rect.x, x1 = offset.x + scale.x * (rect.x + rect.width);
    float y0 = offset.y + scale.y * rect.y, y1 = offset.y + scale.y * (rect.y + rect.height);
    // A negative scale mirrors the edges; unswapped, the width would be negative and the rect
    // would count as empty.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

std::vector<Canvas*> liveCanvases(const World& world, bool worldSpace) {
    std::vector<Canvas*> out;
    const SceneObject* last = nullptr;
    for (Canvas* c : world.liveComponents<Canvas>()) {
        // An object's canvases are next to each other in the list: only its first live one counts.
        if (c->worldSpace != worldSpace || &c->object() == last) continue;
        out.push_back(c);
        // Moves only when a canvas is kept, so an object whose first canvas is of the other kind
        // still yields its first of this kind.
        last = &c->object();
    }
    return out;
}

} // namespace

std::vector<Canvas*> screenCanvases(const World& world) {
    return liveCanvases(world, false);
}

std::vector<Canvas*> worldCanvases(const World& world) {
    return liveCanvases(world, true);
}

Canvas* canvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

ScreenRect screenRectOf(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    const Canvas* canvas = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        // Stops before the canvas's own object joins the chain, so its local scale is not applied;
        // asking for that object itself gives the root rect.
        if ((canvas = o->getComponent<Canvas>())) break;
        chain.push_back(o);
    }
    LayoutFrame frame;
    if (canvas) {
        frame = LayoutFrame::root(*canvas);
    } else {
        frame.rect = {0, 0, kReferenceCanvasSize.x, kReferenceCanvasSize.y};
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        frame = frame.child(**it);
    return frame.screenRect();
}

} // namespace engine
