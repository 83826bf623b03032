// Pictograms from shapes: each shape's signed distance, the soft edge and the order of painting,
// cutting, the colour under clear pixels that keeps mip levels from darkening, and text.
#include "engine/render/font.h"
#include "engine/render/vector_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

IconShape shape(IconShape::Kind kind) {
    IconShape s;
    s.kind = kind;
    return s;
}

} // namespace

TEST(IconShapes, SignedDistancesOfEveryKind) {
    IconShape circle = shape(IconShape::Kind::Circle);
    circle.center = {50, 50};
    circle.radius = 20;
    IconShape ring = circle;
    ring.stroke = 4; // 18..22 from the centre
    IconShape box = shape(IconShape::Kind::Box);
    box.center = {50, 50};
    box.size = {40, 20};
    box.corner = 5;
    IconShape turned = box;
    turned.angle = 90; // now 20 wide and 40 high
    IconShape triangle = shape(IconShape::Kind::Polygon);
    triangle.points = {{10, 90}, {90, 90}, {50, 10}};
    IconShape line = shape(IconShape::Kind::Line);
    line.points = {{10, 50}, {90, 50}};
    line.width = 10;
    IconShape arc = shape(IconShape::Kind::Arc); // the top half: nine o'clock over twelve to three
    arc.center = {50, 50};
    arc.radius = 30;
    arc.from = 270;
    arc.to = 90;
    arc.width = 6;

    const struct {
        const char* what;
        const IconShape& s;
        Vec2 p;
        float want;
    } cases[] = {
        {"circle centre", circle, {50, 50}, -20},
        {"circle outside", circle, {80, 50}, 10},
        {"ring's middle", ring, {70, 50}, -2},
        {"ring's hole", ring, {50, 50}, 18},
        {"box side", box, {50, 35}, 5},
        {"box inside", box, {50, 50}, -10},
        {"box's rounded corner", box, {75, 65}, std::sqrt(200.0f) - 5},
        {"turned box", turned, {50, 75}, 5},
        {"triangle inside", triangle, {50, 80}, -10},
        {"triangle below its base", triangle, {50, 95}, 5},
        {"line's side", line, {50, 60}, 5},
        {"line past its round end", line, {100, 50}, 5},
        {"arc at the top", arc, {50, 20}, -3},
        {"arc's open bottom", arc, {50, 80}, std::sqrt(1800.0f) - 3}, // off the sweep: an end's cap
    };
    for (const auto& k : cases)
        EXPECT_NEAR(iconShapeDistance(k.s, k.p), k.want, 0.01f) << k.what;
}

TEST(IconShapes, PaintInOrderWithSoftEdgesCutsAndNoDarkFringe) {
    IconShape disc = shape(IconShape::Kind::Circle);
    disc.center = {50, 50};
    disc.radius = 40.5f; // its edge runs through the middle of the pixels at x = 90
    disc.color = {0, 0, 1, 1};
    IconShape dot = disc;
    dot.radius = 10;
    dot.color = {1, 1, 0, 1};
    IconShape hole = disc;
    hole.center = {50, 20};
    hole.radius = 6;
    hole.cut = true;
    Bitmap img;
    std::string error;
    ASSERT_TRUE(drawIcon({disc, dot, hole}, 100, 100, img, error)) << error;
    EXPECT_EQ(img.get(50, 50), (Color{1, 1, 0, 1})) << "later shapes paint over earlier ones";
    EXPECT_EQ(img.get(50, 70), (Color{0, 0, 1, 1}));
    EXPECT_EQ(img.get(50, 20).a, 0) << "the cut erased the disc";
    // The pixel on the edge is half covered.
    const float edge = img.get(90, 50).a;
    EXPECT_GT(edge, 0.2f);
    EXPECT_LT(edge, 0.8f);
    // Clear pixels carry the nearest painted colour, so halving never pulls blue towards black.
    EXPECT_EQ(img.get(0, 50).a, 0);
    EXPECT_GT(img.get(0, 50).b, 0.9f);
    Bitmap half = img.halved();
    EXPECT_GT(half.get(5, 25).b, 0.9f) << "the mip level at the disc's edge stays blue";

    // A wide picture keeps square pixels and centres the 100-unit box.
    Bitmap wide;
    ASSERT_TRUE(drawIcon({dot}, 200, 100, wide, error)) << error;
    EXPECT_EQ(wide.get(100, 50), (Color{1, 1, 0, 1}));
    EXPECT_EQ(wide.get(50, 50).a, 0);
}

TEST(IconShapes, TextIsCentredOnItsPoint) {
    std::string error;
    if (!Font::available(error)) GTEST_SKIP() << error;
    IconShape t = shape(IconShape::Kind::Text);
    t.text = "I";
    t.center = {50, 50};
    t.height = 40;
    Bitmap img;
    ASSERT_TRUE(drawIcon({t}, 100, 100, img, error)) << error;
    EXPECT_GT(img.get(50, 50).a, 0.9f) << "the stem of the I crosses the middle";
    int top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        if (img.get(50, y).a > 0.5f) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_NEAR(top, 30, 3) << "capitals are `height` units tall";
    EXPECT_NEAR(bottom, 70, 3);
}
