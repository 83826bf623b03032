// Drawing of engine/ui's model: text layout on the CPU, and offscreen pictures of images, fills,
// widget looks, sliders, rich text and world-space canvases (skipped without a GL context).
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/render/text_layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

using namespace engine;

namespace {

// Checks what the UI draws by counting or sampling pixels. The layout tests send text through
// parseRichText and layoutText and look at the bitmap that comes back; the UiDrawTest ones build
// objects under a canvas, render a 640 × 360 frame and read it back. There, rects are placed from
// the centre of a 1280 × 720 reference canvas with y running down, while sample points count from
// its top-left corner: position {-400, 0} is point {240, 360} and output pixel 120, 180. A bitmap
// already read does not follow the world, so a changed component needs a new frame.
int countPixels(const Bitmap& img, int x0, int y0, int x1, int y1, const std::function<bool(Color)>& pred) {
    int n = 0;
    // The rectangle is half-open and clipped to the bitmap. One that lies wholly outside counts 0,
    // so a check for zero pixels means something only where the rectangle overlaps the picture.
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            if (pred(img.get(x, y))) ++n;
    return n;
}
// The limits leave room for soft glyph edges. Red needs green below 0.3 and white needs it above
// 0.8, so no pixel counts as both.
bool isRed(Color c) {
    return c.a > 0.5f && c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}
bool isWhite(Color c) {
    return c.a > 0.5f && c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
}

} // namespace

TEST(TextLayout, WrapsAtSpacesAlignsAndColoursEachRun) {
    std::string error;
    // The reason the font is missing lands in error and becomes the skip message.
    if (!Font::available(error)) GTEST_SKIP() << error;
    // White is the colour of the text outside the tag; the tag overrides it for the first run.
    auto runs = parseRichText("<color=#ff0000>red words here</color> and white ones", Color::white());
    TextLayoutOptions o;
    o.fontSize = 20;
    TextLayout wide, narrow;
    ASSERT_TRUE(layoutText(runs, o, wide, error)) << error;
    EXPECT_EQ(wide.lines, 1);
    o.wrapWidth = 120;
    ASSERT_TRUE(layoutText(runs, o, narrow, error)) << error;
    EXPECT_GT(narrow.lines, 2);
    // One pixel of slack over the wrap width of 120.
    EXPECT_LE(narrow.image.width, 121);
    EXPECT_GT(narrow.image.height, wide.image.height * 2);
    // The first line is red, the last one white.
    int top = narrow.image.height / narrow.lines;
    // top is the height of one line, so rows 0 to top hold the first line and the last top rows
    // hold the last.
    EXPECT_GT(countPixels(narrow.image, 0, 0, narrow.image.width, top, isRed), 20);
    EXPECT_EQ(countPixels(narrow.image, 0, 0, narrow.image.width, top, isWhite), 0);
    EXPECT_GT(countPixels(narrow.image, 0, narrow.image.height - top, narrow.image.width, narrow.image.height,
                          isWhite),
              20);

    // Bold is wider; a doubled pixel scale doubles the picture; explicit breaks make lines.
    TextLayout plain, bold, big, broken;
    // Shared by the next three layouts; pixelScale is raised after plain and bold are done, so
    // those two differ in weight alone.
    TextLayoutOptions p;
    ASSERT_TRUE(layoutText(parseRichText("Score 1234"), p, plain, error));
    ASSERT_TRUE(layoutText(parseRichText("<b>Score 1234</b>"), p, bold, error));
    p.pixelScale = 2;
    ASSERT_TRUE(layoutText(parseRichText("Score 1234"), p, big, error));
    ASSERT_TRUE(layoutText(parseRichText("one\ntwo\n\nfour"), TextLayoutOptions{}, broken, error));
    EXPECT_GT(bold.image.width, plain.image.width);
    // The widths may differ by a few pixels, as glyph sizes and positions need not double exactly.
    EXPECT_NEAR(big.image.width, plain.image.width * 2, 4);
    // The empty line between the two breaks counts: one, two, nothing, four.
    EXPECT_EQ(broken.lines, 4);
}

TEST(TextLayout, RightAlignedLinesEndTogether) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    TextLayoutOptions o;
    o.align = HorizontalAlign::Right;
    TextLayout t;
    ASSERT_TRUE(layoutText(parseRichText("a much longer first line\nshort"), o, t, error));
    // The text has two lines, so the lower half of the picture is the short one.
    int half = t.image.height / 2;
    // The short second line has ink near the right edge but none at the far left.
    EXPECT_GT(countPixels(t.image, t.image.width - 30, half, t.image.width, t.image.height, isWhite), 0);
    // The alpha limit is lower than in isWhite, so that even faint ink at the left would be
    // noticed.
    EXPECT_EQ(countPixels(t.image, 0, half, 30, t.image.height, [](Color c) { return c.a > 0.2f; }), 0);
}

// Lays out the same and nearly the same labels in turn. A layout handed back for the wrong text,
// colour or alpha would show up as a wrong bitmap.
TEST(TextLayout, ALabelLaidOutAgainDrawsWhatItsTextAndColourSay) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    // Uses EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    auto draw = [&](const std::string& text, Color color) {
        TextLayout t;
        EXPECT_TRUE(layoutText(parseRichText(text, color), TextLayoutOptions{}, t, error)) << error;
        return t.image;
    };
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    auto maxAlpha = [](const Bitmap& b) {
        std::uint8_t most = 0;
        for (std::size_t i = 3; i < b.rgba.size(); i += 4)
            most = std::max(most, b.rgba[i]);
        return most;
    };
    const Bitmap first = draw("12.5 m", Color::white());
    const Bitmap changed = draw("13.75 m", Color::white());
    EXPECT_NE(changed.rgba, first.rgba);
    EXPECT_EQ(draw("12.5 m", Color::white()).rgba, first.rgba) << "a text seen before draws the same";
    const Bitmap red = draw("12.5 m", {1, 0, 0, 1});
    EXPECT_GT(countPixels(red, 0, 0, red.width, red.height, isRed), 10);
    EXPECT_EQ(countPixels(red, 0, 0, red.width, red.height, isWhite), 0);
    // Colours that differ only in alpha are different drawings.
    EXPECT_EQ(maxAlpha(first), 255);
    // Half of 255 is 127.5, so full coverage gives 128 at most once rounded.
    EXPECT_LE(maxAlpha(draw("12.5 m", {1, 1, 1, 0.5f})), 128);
}

namespace {

class UiDrawTest : public ::testing::Test {
protected:
    // The types are registered before the first addComponent. A skip here also keeps the test body
    // from running, so the tests may use canvas without checking it for null.
    void SetUp() override {
        registerRenderTypes();
        registerUiTypes();
        renderer = Renderer::createOffscreen(640, 360); // canvas scale 0.5
        std::string error;
        if (!renderer->init(error)) GTEST_SKIP() << "no GL context for offscreen rendering: " << error;
        canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
    }

    // Hangs the object under the canvas unless a parent is given; position is then an offset
    // within that parent, as with the caption of a disabled button.
    SceneObject* element(const char* name, Vec2 position, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject(name, parent ? parent : canvas);
        auto* r = o->addComponent<Rect>();
        r->position = position;
        r->size = size;
        return o;
    }
    Image* image(const char* name, Vec2 position, Vec2 size, Color c) {
        auto* img = element(name, position, size)->addComponent<Image>();
        img->color = c;
        return img;
    }
    // Renders the world as it stands now, so a second call shows what was changed since the first.
    Bitmap frame() {
        renderer->onRender(world);
        Bitmap img;
        std::string error;
        EXPECT_TRUE(renderer->readPixels(img, error)) << error;
        return img;
    }
    // Reference-canvas point → output pixel colour.
    static Color at(const Bitmap& img, Vec2 ref) {
        // The factor is the canvas scale, 640 / 1280; the cast drops any fraction.
        return img.get(static_cast<int>(ref.x * 0.5f), static_cast<int>(ref.y * 0.5f));
    }

    // Declared before the renderer, so it is destroyed after it.
    World world;
    std::unique_ptr<Renderer> renderer;
    SceneObject* canvas = nullptr;
};

// Leaves alpha out of the comparison. The default tolerance is about 7 steps of 255 per channel.
bool near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

} // namespace

TEST_F(UiDrawTest, ImagesAndTheLooksOfButtons) {
    image("Panel", {-400, 0}, {300, 300}, {1, 0, 0, 1});
    Image* pressedImg = image("Pressed", {0, 0}, {300, 300}, Color::white());
    // The button sits on the same object as its image and changes how that image is drawn.
    auto* pressed = pressedImg->object().addComponent<Button>();
    Image* offImg = image("Off", {400, 0}, {300, 300}, Color::white());
    offImg->object().addComponent<Button>()->interactable = false;
    SceneObject* caption = element("Caption", {0, 0}, {300, 300}, &offImg->object());
    caption->addComponent<Image>()->color = Color::white(); // a child of a disabled button fades too
    // Shrunk to cover 990 to 1090 across, which leaves the button's own colour bare at x = 1140,
    // where it is sampled.
    caption->getComponent<Rect>()->size = {100, 100};
    pressed->beginPress();

    Bitmap img = frame();
    EXPECT_TRUE(near(at(img, {240, 360}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(at(img, {640, 360}), {0.78f, 0.78f, 0.78f, 1})) << "pressed buttons darken";
    // Non-interactable: 0.78 grey at half strength over the black of a frame with no camera.
    EXPECT_TRUE(near(at(img, {1040 + 100, 360}), {0.39f, 0.39f, 0.39f, 1}));
    // The button alone gives 0.39 here, so anything above 0.5 has to come from the caption.
    EXPECT_GT(at(img, {1040, 360}).r, 0.5f) << "its faded caption adds over it";
    EXPECT_TRUE(near(at(img, {640, 100}), {0, 0, 0, 1})) << "nothing outside the images";
    pressed->endPress(false);
    EXPECT_TRUE(near(at(frame(), {640, 360}), {1, 1, 1, 1})) << "released: normal look again";
}

TEST_F(UiDrawTest, HorizontalAndRadialFills) {
    Image* bar = image("Bar", {-300, 0}, {400, 100}, {0, 1, 0, 1});
    bar->fillMethod = FillMethod::Horizontal;
    // Filled from the left edge: 140 + 0.5 × 400 = 340, so the samples at 240 and 440 fall on
    // either side of the end.
    bar->fillAmount = 0.5f;
    Image* dial = image("Dial", {300, 0}, {200, 200}, {0, 0, 1, 1});
    dial->fillMethod = FillMethod::Radial360;
    dial->fillAmount = 0.25f; // twelve to three o'clock
    Bitmap img = frame();
    Vec2 barLeft{340 - 200, 360}; // rect from x = 140 to 540
    EXPECT_GT(at(img, {barLeft.x + 100, 360}).g, 0.9f);
    EXPECT_LT(at(img, {barLeft.x + 300, 360}).g, 0.1f);
    Vec2 c{940, 360};
    EXPECT_GT(at(img, {c.x + 50, c.y - 50}).b, 0.9f) << "top-right quarter";
    EXPECT_LT(at(img, {c.x - 50, c.y - 50}).b, 0.1f) << "top-left is not reached";
    EXPECT_LT(at(img, {c.x + 50, c.y + 50}).b, 0.1f) << "bottom-right is not reached";
    // Three quarters of a turn run clockwise from twelve to nine o'clock, which takes in the
    // bottom-left quarter and leaves the top-left one empty.
    dial->fillAmount = 0.75f;
    img = frame();
    EXPECT_GT(at(img, {c.x - 50, c.y + 50}).b, 0.9f);
    EXPECT_LT(at(img, {c.x - 50, c.y - 50}).b, 0.1f);
}

TEST_F(UiDrawTest, SliderShowsItsValue) {
    // No images are added for the parts: track, fill and handle all come from the Slider. The
    // handle's centre is at 240 + 0.25 × 800 = 440.
    auto* s = element("Volume", {0, 0}, {800, 60})->addComponent<Slider>();
    s->setValue(0.25f);
    Bitmap img = frame();
    // Track from x = 240 to 1040: filled (gold) up to 440, the dark track beyond, the handle at 440.
    Color filled = at(img, {300, 360}), empty = at(img, {900, 360}), handle = at(img, {440, 360});
    EXPECT_GT(filled.r, 0.9f);
    EXPECT_GT(filled.g, 0.6f);
    EXPECT_LT(filled.b, 0.3f);
    EXPECT_LT(empty.r, 0.1f);
    EXPECT_TRUE(near(handle, Color::white(), 0.05f));
}

TEST_F(UiDrawTest, RichTextShowsEachRunInItsColour) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    SceneObject* o = element("Score", {0, 0}, {1000, 200});
    auto* t = o->addComponent<Text>();
    t->text = "<color=#FF0000>RED</color> <b>white</b>";
    t->fontSize = 80;
    t->alignment = TextAlignment::MiddleCenter;
    Bitmap img = frame();
    // Rect: x 140..1140, y 260..460 on the canvas → 70..570, 130..230 in output pixels.
    EXPECT_GT(countPixels(img, 70, 130, 320, 230, isRed), 100);
    // x = 320 is the middle of the output. The centred text has its red word to the left of that
    // and white letters to the right.
    EXPECT_GT(countPixels(img, 320, 130, 570, 230, isWhite), 100);
    // Red and white both have a high red channel, so this one test catches stray ink of either
    // run.
    EXPECT_EQ(countPixels(img, 0, 0, 640, 120, [](Color c) { return c.r > 0.2f; }), 0)
        << "nothing above the rect";
    t->setEnabled(false);
    EXPECT_EQ(countPixels(frame(), 70, 130, 570, 230, isWhite), 0);
}

TEST_F(UiDrawTest, WorldSpaceCanvasFacesTheCameraAndHidesBehindWalls) {
    SceneObject* cam = world.createObject("Camera");
    cam->addComponent<Camera>()->clearColor = Color::black();
    // The label stays at the origin, 5 m in front of the camera.
    cam->setPosition({0, 0, -5});
    SceneObject* label = world.createObject("Label");
    label->setEulerAngles({0, 70, 0}); // turned away; faceCamera turns it back when drawn
    auto* c = label->addComponent<Canvas>();
    c->worldSpace = true;
    c->worldScale = 0.01f;
    label->addComponent<Rect>()->size = {100, 100}; // 1 m square
    SceneObject* fill = world.createObject("Fill", label);
    fill->addComponent<Image>()->color = {0, 1, 0, 1};
    Bitmap img = frame();
    EXPECT_GT(img.get(320, 180).g, 0.9f);
    // Half of those 62 pixels is 31, so a point 80 pixels from the middle is well clear of the
    // label.
    EXPECT_LT(img.get(320 + 80, 180).g, 0.1f) << "1 m at 5 m is about 62 pixels across";

    SceneObject* wall = world.createObject("Wall");
    // Between the camera at z = -5 and the label at z = 0.
    wall->setPosition({0, 0, -2});
    auto* r = wall->addComponent<MeshRenderer>();
    r->mesh = Mesh::box();
    r->material = Material::make({0, 0, 1, 1});
    // The world has no light, so the wall must show its plain colour for the blue check to hold.
    r->material->unlit = true;
    img = frame();
    EXPECT_LT(img.get(320, 180).g, 0.1f);
    EXPECT_GT(img.get(320, 180).b, 0.9f);
}

TEST_F(UiDrawTest, TurnedObjectsDrawTurnedAboutTheirPivot) {
    // A tall white bar turned a quarter counter-clockwise lies flat; its child turns with it.
    Image* bar = image("Bar", {0, 0}, {40, 400}, Color::white());
    bar->object().setLocalEulerAngles({0, 0, 90});
    // y runs down, so -150 puts the tip near the upper end of the bar before the turn.
    SceneObject* tip = element("Tip", {0, -150}, {40, 40}, &bar->object());
    tip->addComponent<Image>()->color = {1, 0, 0, 1};
    Bitmap img = frame();
    // Turned, the bar covers x = 440 to 840 and y = 340 to 380. This point is inside it and away
    // from the red tip, which is now centred at x = 490.
    EXPECT_TRUE(near(at(img, {640 + 120, 360}), Color::white())) << "the bar now runs across";
    EXPECT_TRUE(near(at(img, {640, 360 - 120}), {0, 0, 0, 1})) << "and no longer up";
    EXPECT_TRUE(isRed(at(img, {640 - 150, 360}))) << "the top end went to the left, counter-clockwise";
}

TEST(UiDrawWide, WideOutputsPinCornerWidgetsToTheCorners) {
    registerRenderTypes();
    registerUiTypes();
    auto renderer = Renderer::createOffscreen(960, 270); // 32:9: the canvas is 2560 × 720, scale 0.375
    std::string error;
    if (!renderer->init(error)) GTEST_SKIP() << "no GL context for offscreen rendering: " << error;
    World world;
    // The same size as the renderer's output, so that layout and drawing agree on the canvas.
    world.addSystem(std::make_unique<UiSystem>(world))->setWindowSize({960, 270});
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* corner = world.createObject("Corner", canvas);
    auto* r = corner->addComponent<Rect>();
    // Anchors and pivot all at {1, 1} put the rect's bottom-right corner on the canvas's own.
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};
    r->size = {160, 160}; // 60 output pixels
    corner->addComponent<Image>()->color = {1, 0, 0, 1};
    renderer->onRender(world);
    Bitmap img;
    ASSERT_TRUE(renderer->readPixels(img, error)) << error;
    EXPECT_TRUE(isRed(img.get(955, 265))) << "in the output's very corner";
    EXPECT_TRUE(isRed(img.get(905, 215)));
    // The square covers 900 to 960 across and 210 to 270 down. Were the scale taken from the
    // width, 960 / 1280 = 0.75, it would be 120 pixels wide and this point would be red.
    EXPECT_FALSE(isRed(img.get(890, 200))) << "and no larger";
}
