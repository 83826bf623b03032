// Rect layout on the reference canvas (anchors, pivots, stretching, scaled parents, objects
// without a rect), how the canvas fits windows of other shapes, and the safe area.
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

TEST(CanvasFitting, MatchesTheReferenceHeightAndTakesTheWindowsWidth) {
    struct Case {
        Vec2 window;
        float scale;
        Vec2 size;
    } cases[] = {
        {{1280, 720}, 1, {1280, 720}},
        {{2560, 1440}, 2, {1280, 720}},
        {{2340, 1080}, 1.5f, {1560, 720}},
        {{1600, 720}, 1, {1600, 720}},
        {{960, 720}, 1, {960, 720}},
        {{3440, 1440}, 2, {1720, 720}},
        {{1024, 768}, 1.0667f, {960, 720}},
        {{720, 720}, 0.75f, {960, 960}}, // narrower than 4:3: gains height
    };
    for (const Case& k : cases) {
        CanvasFit f = CanvasFit::forWindow(k.window);
        const std::string what = std::to_string(int(k.window.x)) + "x" + std::to_string(int(k.window.y));
        EXPECT_NEAR(f.scale, k.scale, 1e-3f) << what;
        EXPECT_NEAR(f.size.x, k.size.x, 0.1f) << what;
        EXPECT_NEAR(f.size.y, k.size.y, 0.1f) << what;
        EXPECT_EQ(f.safeRect(), f.screen()) << what;
        Vec2 p = f.toCanvas(f.toWindow({100, 200}));
        EXPECT_NEAR(p.x, 100, 1e-3f);
        EXPECT_NEAR(p.y, 200, 1e-3f);
        Vec2 corner = f.toWindow(f.size); // the canvas reaches the window's far corner: no side bars
        EXPECT_NEAR(corner.x, k.window.x, 0.01f) << what;
        EXPECT_NEAR(corner.y, k.window.y, 0.01f) << what;
    }
    EXPECT_FLOAT_EQ(CanvasFit::forWindow({0, 0}).scale, 1); // a minimised window must not divide by zero
}

TEST(CanvasFitting, SafeAreaInsetsAreWindowPixelsAndCannotSwallowTheScreen) {
    CanvasFit f = CanvasFit::forWindow({2340, 1080}, {90, 0, 135, 30});
    EXPECT_EQ(f.safeArea, (Insets{60, 0, 90, 20}));
    expectRect(f.safeRect(), {60, 0, 1410, 700}, "safe rect");
    // A flag far bigger than the window is cut back to 3/8 of it per side.
    CanvasFit huge = CanvasFit::forWindow({1280, 720}, {4000, 4000, 0, 0});
    EXPECT_FLOAT_EQ(huge.safeArea.left, 480);
    EXPECT_FLOAT_EQ(huge.safeArea.top, 270);
    EXPECT_GT(huge.safeRect().width, 0);
}

// At 2340×1080 with a 90-pixel notch on the left and a 45-pixel strip on the right: corner
// widgets hug the safe area's corners, the backdrops and fades that ask for it cover the whole
// window, and a touch at a window pixel reaches the widget drawn there.
TEST_F(RectLayout, WideWindowsPinWidgetsToTheSafeAreaAndBackdropsToTheWindow) {
    ui->setWindowSize({2340, 1080});
    ui->setSafeArea({90, 0, 45, 0}); // 60 and 30 reference pixels
    SceneObject* c = canvas("Canvas");
    expectRect(screenRectOf(*c), {60, 0, 1470, 720}, "the canvas is its safe area");

    auto pinned = [&](SceneObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                      bool bleed = false, Vec2 anchorMax = {-1, -1}) {
        auto* o = world.createObject(name, parent);
        auto* r = o->addComponent<Rect>();
        r->anchorMin = anchor;
        r->anchorMax = anchorMax.x < 0 ? anchor : anchorMax;
        r->pivot = anchorMax.x < 0 ? anchor : Vec2{0.5f, 0.5f};
        r->position = pos;
        r->size = size;
        r->ignoreSafeArea = bleed;
        return o;
    };
    SceneObject* pedal = pinned(c, "Pedal", {1, 1}, {-36, -36}, {140, 160});
    SceneObject* steer = pinned(c, "Steer", {0, 1}, {36, -36}, {130, 130});
    expectRect(screenRectOf(*pedal), {1530 - 36 - 140, 720 - 36 - 160, 140, 160}, "bottom-right pedal");
    expectRect(screenRectOf(*steer), {60 + 36, 720 - 36 - 130, 130, 130}, "bottom-left steer");

    SceneObject* fade = pinned(c, "Fade", {0, 0}, {0, 0}, {0, 0}, true, {1, 1});
    expectRect(screenRectOf(*fade), {0, 0, 1560, 720}, "a fade covers the window");
    // A panel filling the safe area; its backdrop reaches the window, its window stays centred.
    SceneObject* panel = pinned(c, "Panel", {0, 0}, {0, 0}, {0, 0}, false, {1, 1});
    SceneObject* backdrop = pinned(panel, "Backdrop", {0, 0}, {0, 0}, {0, 0}, true, {1, 1});
    SceneObject* window = pinned(panel, "Window", {0.5f, 0.5f}, {0, 0}, {600, 400}, true);
    SceneObject* cornerBleed = pinned(pedal, "Glow", {0, 0}, {0, 0}, {0, 0}, true, {1, 1});
    expectRect(screenRectOf(*panel), {60, 0, 1470, 720}, "panel");
    expectRect(screenRectOf(*backdrop), {0, 0, 1560, 720}, "backdrop of a stretched panel");
    expectRect(screenRectOf(*window), {480, 160, 600, 400},
               "centred in the grown parent: the window's centre");
    expectRect(screenRectOf(*cornerBleed), screenRectOf(*pedal),
               "a small parent has no edge on the safe area's");

    fade->setActive(false);
    panel->setActive(false);
    auto* b = pedal->addComponent<Button>();
    b->onClick = {note("pedal click")};
    tapAt({2340 - 45 - 1.5f * 36 - 10, 1080 - 1.5f * 36 - 10}); // just inside the pedal's bottom-right
    EXPECT_EQ(take(), std::vector<std::string>{"pedal click"});
    std::string error;
    EXPECT_TRUE(ui->tap(*pedal, error)) << error;
    EXPECT_EQ(take(), std::vector<std::string>{"pedal click"});
}

TEST_F(RectLayout, APhoneScreensMinimumGrowsSmallTargetsAboutTheirPivotOnly) {
    // 740x360 page pixels at four device pixels each: 2960x1440, two window pixels to a reference
    // pixel; 44 page pixels is 176 window pixels, 88 reference pixels.
    ui->setWindowSize({2960, 1440});
    SceneObject* c = canvas("Canvas");
    auto rect = [&](SceneObject* parent, const char* name, Vec2 pivot, Vec2 pos, Vec2 size) {
        SceneObject* o = box(parent, name, pos.x, pos.y, size.x, size.y);
        o->getComponent<Rect>()->pivot = pivot;
        return o;
    };
    SceneObject* back = rect(c, "Back", {0, 0}, {20, 20}, {98, 35});
    back->addComponent<Button>();
    SceneObject* caption = rect(back, "Caption", {0, 0}, {0, 0}, {0, 0});
    caption->getComponent<Rect>()->anchorMax = {1, 1};
    SceneObject* swatch = rect(c, "Swatch", {0.5f, 0.5f}, {400, 300}, {30, 28});
    swatch->addComponent<Button>();
    SceneObject* scaled = rect(c, "Scaled", {0, 0}, {600, 300}, {60, 60});
    scaled->setLocalScale({0.5f, 0.5f, 1});
    SceneObject* inScaled = rect(scaled, "Arrow", {0, 0}, {0, 0}, {40, 40});
    inScaled->addComponent<Button>();
    SceneObject* label = rect(c, "Label", {0, 0}, {20, 200}, {30, 20});   // no button: as authored
    SceneObject* key = rect(back, "Key_b", {0.5f, 0.5f}, {0, 0}, {0, 0}); // a key's button, no target
    key->addComponent<Button>();
    const ScreenRect authored = screenRectOf(*back);

    ui->setMinimumSizes({176, 48});
    EXPECT_NEAR(ui->fit().minimum.text, 24, 1e-3f);
    expectRect(screenRectOf(*back), {20, 20, 98, 88}, "grown downwards from its top-left pivot");
    expectRect(screenRectOf(*caption), screenRectOf(*back), "the caption fills the grown button");
    expectRect(screenRectOf(*swatch), {400 - 44, 300 - 44, 88, 88}, "grown about its centre");
    expectRect(screenRectOf(*inScaled), {600, 300, 88, 88}, "88 on the canvas under a half scale");
    expectRect(screenRectOf(*label), {20, 200, 30, 20}, "no target");
    EXPECT_TRUE(screenRectOf(*key).empty()) << "a key's button of no size stays out of reach";
    std::string error;
    EXPECT_TRUE(ui->tap(*swatch, error)) << error;
    tapAt({2 * (400 - 40), 2 * 300}); // outside the authored 30 but inside the grown 88
    EXPECT_TRUE(take().empty());      // the swatch has no handlers; reached is what counts
    EXPECT_EQ(ui->hitTest({400 - 40, 300}).widget, swatch->getComponent<Button>());

    ui->setMinimumSizes({});
    expectRect(screenRectOf(*back), authored, "a desktop window or a tablet keeps the authored size");
    // A bad minimum cannot swallow the screen: past a third of its height it is cut to that.
    ui->setMinimumSizes({100000, 100000});
    EXPECT_NEAR(ui->fit().minimum.target, 240, 1e-3f);
}

} // namespace
