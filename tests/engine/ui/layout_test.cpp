// Rect layout on the reference canvas (anchors, pivots, stretching, scaled parents, objects
// without a rect) and how the reference canvas fits windows of other sizes.
#include "ui_fixture.h"

using namespace engine;
using uitest::UiTest;

namespace {

void expectRect(ScreenRect got, ScreenRect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    ScreenRect want;
};

using RectLayout = UiTest;

TEST_F(RectLayout, AnchorsPivotsAndStretchOnTheCanvas) {
    const LayoutCase cases[] = {
        {"centred, moved up", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 50}, {600, 315, 100, 50}},
        {"stretched with inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
        {"bottom-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {1070, 610, 200, 100}},
        {"top bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {-40, 60}, {20, 5, 1240, 60}},
        {"stretched, pivot off-centre", {0, 0}, {1, 1}, {0, 1}, {30, 0}, {0, 0}, {30, 0, 1280, 720}},
    };
    SceneObject* c = canvas("Canvas");
    for (const LayoutCase& k : cases) {
        auto* o = world.createObject(k.name, c);
        auto* r = o->addComponent<Rect>();
        r->anchorMin = k.anchorMin;
        r->anchorMax = k.anchorMax;
        r->pivot = k.pivot;
        r->position = k.position;
        r->size = k.size;
        expectRect(r->screenRect(), k.want, k.name);
    }
}

TEST_F(RectLayout, ChildrenFollowScaledParentsAndRectlessObjectsFillTheirParent) {
    SceneObject* c = canvas("Canvas");
    auto* panel = world.createObject("Panel", c);
    panel->addComponent<Rect>()->size = {200, 100}; // centred: 540..740 × 310..410
    panel->setLocalScale({2, 2, 1});                // about its pivot, the canvas centre
    expectRect(screenRectOf(*panel), {440, 260, 400, 200}, "scaled panel");

    SceneObject* icon = box(panel, "Icon", 10, 10, 20, 20); // at (550, 320) before the panel's scale
    expectRect(screenRectOf(*icon), {460, 280, 40, 40}, "child of a scaled panel");
    auto* glyph = world.createObject("Glyph", icon);
    expectRect(screenRectOf(*glyph), {460, 280, 40, 40}, "no rect: fills its parent");

    auto* group = world.createObject("Group", c); // no rect: the whole canvas
    auto* corner = world.createObject("Corner", group);
    auto* r = corner->addComponent<Rect>();
    r->anchorMin = r->anchorMax = {1, 0};
    r->pivot = {1, 0};
    r->size = {50, 50};
    expectRect(r->screenRect(), {1230, 0, 50, 50}, "top-right through a rect-less group");
    expectRect(screenRectOf(*c), {0, 0, 1280, 720}, "the canvas itself");
}

TEST(CanvasFitting, ScalesUniformlyAndCentresTheReferenceCanvas) {
    struct Case {
        Vec2 window;
        float scale;
        Vec2 offset;
    } cases[] = {
        {{1280, 720}, 1, {0, 0}},   {{2560, 1440}, 2, {0, 0}},   {{1920, 1080}, 1.5f, {0, 0}},
        {{2000, 720}, 1, {360, 0}}, {{1280, 1440}, 1, {0, 360}}, {{640, 720}, 0.5f, {0, 180}},
    };
    for (const Case& k : cases) {
        CanvasFit f = CanvasFit::forWindow(k.window);
        EXPECT_FLOAT_EQ(f.scale, k.scale) << k.window.x << "x" << k.window.y;
        EXPECT_EQ(f.offset, k.offset) << k.window.x << "x" << k.window.y;
        Vec2 p = f.toCanvas(f.toWindow({100, 200}));
        EXPECT_NEAR(p.x, 100, 1e-3f);
        EXPECT_NEAR(p.y, 200, 1e-3f);
    }
    EXPECT_FLOAT_EQ(CanvasFit::forWindow({0, 0}).scale, 1); // a minimised window must not divide by zero
}

} // namespace
