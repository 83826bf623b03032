// The minimap stand-in: hiding it (through the component or by name), and the map scrolling and
// the heading marker turning with the followed bike.
#include "kits/minimap/minimap.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

using namespace kits;

namespace {

class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMinimapTypes();
        map = world.createObject("Minimap");
        minimap = map->addComponent<Minimap>();
        minimap->roads = world.createObject("Roads", map)->addComponent<engine::Rect>();
        minimap->arrow = world.createObject("Arrow", map)->addComponent<engine::Rect>();
        minimap->headingMarker = world.createObject("Heading", map)->addComponent<engine::Rect>();
        minimap->pixelsPerMetre = 2;
        minimap->markerRadius = 10;
        bike = world.createObject("Bike");
        minimap->target = bike;
    }

    engine::World world;
    engine::SceneObject* map = nullptr;
    engine::SceneObject* bike = nullptr;
    Minimap* minimap = nullptr;
};

TEST_F(MinimapTest, HideDeactivatesTheMapAndShowBringsItBack) {
    ASSERT_TRUE(minimap->callOperation("hide"));
    EXPECT_FALSE(map->activeSelf());
    EXPECT_FALSE(minimap->shown());
    minimap->hide(); // hiding a hidden map is harmless
    minimap->show();
    EXPECT_TRUE(minimap->shown());
}

TEST_F(MinimapTest, RoadsScrollUnderTheBikeAndTheMarkerPointsItsWay) {
    bike->setPosition({10, 0, 5});
    const std::pair<float, engine::Vec2> headings[] = {
        {0, {0, -10}}, {90, {10, 0}}, {180, {0, 10}}, {270, {-10, 0}}};
    for (auto [yaw, marker] : headings) {
        bike->setEulerAngles({0, yaw, 0});
        world.runFrame(1.0 / 60);
        EXPECT_NEAR(minimap->heading(), yaw, 1e-3f);
        EXPECT_NEAR(minimap->headingMarker->position.x, marker.x, 1e-3f) << yaw;
        EXPECT_NEAR(minimap->headingMarker->position.y, marker.y, 1e-3f) << yaw;
    }
    // North is up the screen: a bike east and north of the origin moves the roads left and down.
    EXPECT_FLOAT_EQ(minimap->roads->position.x, -20);
    EXPECT_FLOAT_EQ(minimap->roads->position.y, 10);
}

TEST_F(MinimapTest, AMapWithoutATargetHoldsStill) {
    minimap->roads->position = {3, 4};
    bike->setPosition({100, 0, 100});
    minimap->target.reset();
    world.runFrame(1.0 / 60);
    EXPECT_FLOAT_EQ(minimap->roads->position.x, 3);
    EXPECT_FLOAT_EQ(minimap->heading(), 0);
}

} // namespace
