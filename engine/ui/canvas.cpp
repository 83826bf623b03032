// Canvas fitting and rect layout. Layout is computed on demand from the authored fields: UI
// trees are small and pointer events rare, so nothing is cached that could go stale.
#include "engine/ui/canvas.h"

#include "engine/core/object.h"

#include <utility>
#include <vector>

namespace engine {

CanvasFit CanvasFit::forWindow(Vec2 windowSize) {
    CanvasFit fit;
    if (!(windowSize.x > 0 && windowSize.y > 0)) return fit;
    fit.scale = std::min(windowSize.x / kReferenceCanvasSize.x, windowSize.y / kReferenceCanvasSize.y);
    fit.offset = {(windowSize.x - kReferenceCanvasSize.x * fit.scale) * 0.5f,
                  (windowSize.y - kReferenceCanvasSize.y * fit.scale) * 0.5f};
    return fit;
}

ScreenRect Canvas::rootRect() const {
    if (worldSpace)
        if (const Rect* r = object().getComponent<Rect>()) return {0, 0, r->size.x, r->size.y};
    return {0, 0, kReferenceCanvasSize.x, kReferenceCanvasSize.y};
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
        .field("size", &Rect::size);
}

LayoutFrame LayoutFrame::root(const Canvas& canvas) {
    LayoutFrame f;
    f.rect = canvas.rootRect();
    return f;
}

LayoutFrame LayoutFrame::child(const SceneObject& child) const {
    Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, position, size;
    if (const Rect* r = child.getComponent<Rect>()) {
        anchorMin = r->anchorMin;
        anchorMax = r->anchorMax;
        pivot = r->pivot;
        position = r->position;
        size = r->size;
    }
    float ax0 = rect.x + anchorMin.x * rect.width, ax1 = rect.x + anchorMax.x * rect.width;
    float ay0 = rect.y + anchorMin.y * rect.height, ay1 = rect.y + anchorMax.y * rect.height;
    float w = ax1 - ax0 + size.x, h = ay1 - ay0 + size.y;
    Vec2 pivotPoint{lerp(ax0, ax1, pivot.x) + position.x, lerp(ay0, ay1, pivot.y) + position.y};

    LayoutFrame f;
    f.rect = {pivotPoint.x - pivot.x * w, pivotPoint.y - pivot.y * h, w, h};
    // Compose "scale about the pivot" onto the frames above: p -> offset + scale * (q + k (p - q)).
    Vec3 k = child.localScale();
    f.scale = {scale.x * k.x, scale.y * k.y};
    f.offset = {offset.x + scale.x * (pivotPoint.x - k.x * pivotPoint.x),
                offset.y + scale.y * (pivotPoint.y - k.y * pivotPoint.y)};
    return f;
}

ScreenRect LayoutFrame::screenRect() const {
    float x0 = offset.x + scale.x * rect.x, x1 = offset.x + scale.x * (rect.x + rect.width);
    float y0 = offset.y + scale.y * rect.y, y1 = offset.y + scale.y * (rect.y + rect.height);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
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
