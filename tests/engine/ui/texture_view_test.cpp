// The texture view's mapping from its rect to its picture: centre and span, and a clockwise turn
// that moves the picture's top to the right, as a map turned under a compass would.
#include "engine/ui/canvas.h"
#include "engine/ui/texture_view.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(TextureViewTest, PointsOfTheRectReadTheTurnedAndZoomedPicture) {
    TextureView view;
    view.center = {0.5f, 0.5f};
    view.span = {0.5f, 0.5f};
    const ScreenRect square{0, 0, 100, 100};
    struct Case {
        float rotation;
        Vec2 point, uv;
    };
    const Case cases[] = {
        {0, {50, 50}, {0.5f, 0.5f}},     {0, {100, 50}, {0.75f, 0.5f}}, {0, {0, 0}, {0.25f, 0.25f}},
        {90, {100, 50}, {0.5f, 0.25f}},  {90, {50, 0}, {0.25f, 0.5f}},  {180, {100, 50}, {0.25f, 0.5f}},
        {-90, {100, 50}, {0.5f, 0.75f}}, {45, {50, 50}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        view.rotation = c.rotation;
        Vec2 uv = view.uvAt(square, c.point);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-5f) << c.rotation << " at " << c.point.x << "," << c.point.y;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-5f) << c.rotation << " at " << c.point.x << "," << c.point.y;
    }
    // A wide rect shows its span across its own width; an empty one reads the centre.
    view.rotation = 0;
    view.span = {1, 1};
    EXPECT_NEAR(view.uvAt({0, 0, 200, 100}, {200, 50}).x, 1.0f, 1e-5f);
    EXPECT_NEAR(view.uvAt({}, {7, 7}).x, 0.5f, 1e-5f);
}

} // namespace
