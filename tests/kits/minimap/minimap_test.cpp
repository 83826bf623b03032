// The minimap: hiding it, the mapping from the world to the map (heading-up and north-up), the
// edge that keeps far markers on the map, markers following objects and found by rule, and the
// road picture painted from a small scene built here.
#include "kits/minimap/minimap.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kits;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// Ground and road differ strongly in red, which lets isRoad and isGround tell them apart with wide
// tolerances.
constexpr engine::Color kGround{0, 0, 0.2f, 1};
constexpr engine::Color kRoad{1, 1, 1, 1};

class MinimapTest : public ::testing::Test {
protected:
    // Puts a minimap of known size and scale on a canvas, with a bike at the world origin, so the
    // expected pixels in the tests can be worked out by hand. Tests add their own slabs, markers
    // and rules, then call frame() to have the map pick them up.
    void SetUp() override {
        registerMinimapTypes();
        SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        map = world.createObject("Minimap", canvas);
        // 200 reference pixels showing 100 m: two pixels a metre, the map's centre at (124, 124).
        auto* r = map->addComponent<engine::Rect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->position = {24, 24};
        r->size = {200, 200};
        bike = world.createObject("Bike");
        // The map is not handed the bike anywhere here; the tag is what marks it as the player.
        bike->tag = "Player";
        minimap = map->addComponent<Minimap>();
        minimap->metresAcross = 100;
        minimap->groundColor = kGround;
        // Surfaces are matched by material name: those named "Road" are painted in this colour,
        // and slab() sets that name by default.
        minimap->layers = {{"Road", kRoad}};
    }

    void frame() { world.runFrame(1.0 / 60); }

    // A flat box of road (or of `material`) `w` metres east-west and `d` north-south.
    SceneObject* slab(const char* name, Vec3 at, float w, float d, float yaw = 0,
                      SceneObject* parent = nullptr, const char* material = "Road") {
        SceneObject* o = world.createObject(name, parent);
        o->setPosition(at);
        o->setEulerAngles({0, yaw, 0});
        // The box mesh is stretched by the object's scale, so a footprint depends on scale and yaw
        // together with position.
        o->setLocalScale({w, 0.1f, d});
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::box();
        r->material = engine::Material::make(engine::Color::white());
        // Set after the material is made, because this name decides whether the slab counts as
        // road.
        r->material->name = material;
        return o;
    }

    // Compares each axis on its own, within a thousandth of a pixel or of a texture unit.
    static void expectNear(Vec2 got, Vec2 want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    }
    static bool isRoad(engine::Color c) { return c.r > 0.9f && c.g > 0.9f; }
    // Blue is compared with the ground colour's 0.2 within 0.02, so a black or unpainted pixel
    // does not pass as ground.
    static bool isGround(engine::Color c) { return c.r < 0.05f && std::abs(c.b - 0.2f) < 0.02f; }

    engine::World world;
    SceneObject* map = nullptr;
    SceneObject* bike = nullptr;
    Minimap* minimap = nullptr;
};

TEST_F(MinimapTest, HideDeactivatesTheMapAndShowBringsItBack) {
    // Called by its operation name, as a scene binding would, to check that the name is registered
    // as well as the method.
    ASSERT_TRUE(minimap->callOperation("hide"));
    EXPECT_FALSE(map->activeSelf());
    EXPECT_FALSE(minimap->shown());
    minimap->hide(); // hiding a hidden map is harmless
    minimap->show();
    EXPECT_TRUE(minimap->shown());
    ASSERT_TRUE(minimap->callOperation("toggleNorthUp"));
    EXPECT_TRUE(minimap->northUp);
}

TEST_F(MinimapTest, WorldPointsLandWhereThePictureShowsThemHeadingUpAndNorthUp) {
    // The bike is kept off the origin, so a mapping that forgets to subtract its position fails.
    // Both points lie 10 m from it, which is 20 pixels at two pixels a metre.
    bike->setPosition({10, 0, 5});
    const Vec3 north{10, 0, 15}, east{20, 0, 5};
    struct Case {
        bool northUp;
        float yaw;
        // Expected offsets from the map's centre in pixels, with y growing down the screen, so a
        // point straight ahead is {0, -20}.
        Vec2 north, east;
    };
    const Case cases[] = {
        // North-up: north is up the screen and east to the right whatever the bike does.
        {true, 0, {0, -20}, {20, 0}},
        {true, 90, {0, -20}, {20, 0}},
        {true, 225, {0, -20}, {20, 0}},
        // Heading-up: the way ahead is up; facing east puts north on the left.
        {false, 0, {0, -20}, {20, 0}},
        {false, 90, {-20, 0}, {0, -20}},
        {false, 180, {0, 20}, {-20, 0}},
        {false, 270, {20, 0}, {0, 20}},
    };
    for (const Case& c : cases) {
        const std::string what = (c.northUp ? "north-up, yaw " : "heading-up, yaw ") + std::to_string(c.yaw);
        minimap->northUp = c.northUp;
        bike->setEulerAngles({0, c.yaw, 0});
        // Heading and mode changes are given a frame to reach the arrow and the road picture
        // before they are read.
        frame();
        expectNear(minimap->mapPoint(bike->position()), {0, 0}, what + ": the bike is at the centre");
        expectNear(minimap->mapPoint(north), c.north, what + ": north");
        expectNear(minimap->mapPoint(east), c.east, what + ": east");
        // On a north-up map the arrow turns with the bike. On a heading-up map the map turns
        // instead and the arrow stays upright.
        EXPECT_NEAR(minimap->arrow()->rotation, c.northUp ? c.yaw : 0, 1e-3f) << what;
        // The road picture is turned and centred so every point shows where its marker goes.
        const engine::ScreenRect rect = map->getComponent<engine::Rect>()->screenRect();
        // The third point is not in line with the bike on either axis, so a swapped or mirrored
        // axis in the picture shows up.
        for (Vec3 p : {north, east, Vec3{-20, 0, 30}}) {
            // Two independent routes must agree: the texture coordinate shown at the marker's
            // screen place, and the coordinate where the world point was painted. If they differ,
            // markers would drift off their roads.
            Vec2 at = rect.center() + minimap->mapPoint(p);
            expectNear(minimap->mapView()->uvAt(rect, at), minimap->roads().uvOf(p), what + ": picture");
        }
    }
}

TEST_F(MinimapTest, FarMarkersAreKeptOnTheEdgeOfARoundOrSquareMap) {
    // Starts as true so that the first check proves the call also writes false, and does not
    // merely leave the flag alone.
    bool onEdge = true;
    expectNear(minimap->keepOnMap({30, -40}, 8, onEdge), {30, -40}, "inside stays");
    EXPECT_FALSE(onEdge);
    // Round: pulled in along its own direction to the radius less the marker's half size.
    expectNear(minimap->keepOnMap({300, -400}, 8, onEdge), {55.2f, -73.6f}, "round edge");
    // The offset {300, -400} is 500 long and the limit is 100 - 8 = 92, so it is scaled by 92 /
    // 500 to {55.2, -73.6}. Its direction is kept.
    EXPECT_TRUE(onEdge);
    // The length of {70, 70} is about 99, over the limit of 92, so both parts shrink to 92 /
    // sqrt(2), about 65.05.
    expectNear(minimap->keepOnMap({70, 70}, 8, onEdge), {65.0538f, 65.0538f}, "a corner is off a round map");
    EXPECT_TRUE(onEdge);
    minimap->round = false;
    expectNear(minimap->keepOnMap({70, 70}, 8, onEdge), {70, 70}, "but on a square one");
    EXPECT_FALSE(onEdge);
    // A square map limits each axis separately: x is cut from 500 to 92, and y stays at -30
    // because it was within range. The direction therefore changes, unlike on a round map.
    expectNear(minimap->keepOnMap({500, -30}, 8, onEdge), {92, -30}, "square edge");
    EXPECT_TRUE(onEdge);

    // A marker far away sits on the edge, in the right direction.
    minimap->round = true;
    minimap->northUp = true;
    SceneObject* far = world.createObject("Far");
    far->setPosition({0, 0, -1000});
    minimap->addMarker(*far, {MarkerShape::Flag, kRoad, 20});
    frame();
    const MapMarker* m = minimap->markerFor(*far);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->onEdge);
    // The marker is 20 pixels wide, so its centre stops at 100 - 10 = 90. South is down the
    // screen, hence the positive y.
    expectNear(m->position, {0, 90}, "due south, on the edge");
}

TEST_F(MinimapTest, MarkersFollowTheirObjectsUntilTheyGo) {
    minimap->northUp = true;
    SceneObject* racer = world.createObject("Racer");
    racer->setPosition({5, 0, 10});
    // The last field of the style lets the marker turn with its object; the Dot style below leaves
    // it out.
    SceneObject* view = minimap->addMarker(*racer, {MarkerShape::Arrow, {0, 1, 0, 1}, 18, true});
    ASSERT_NE(view, nullptr);
    // An object has at most one marker: adding again changes the style and returns the same view,
    // so pointers to the view stay valid.
    EXPECT_EQ(minimap->addMarker(*racer, {MarkerShape::Dot, {1, 0, 0, 1}, 12}), view)
        << "restyled, not doubled";
    EXPECT_EQ(minimap->markers().size(), 1u);
    // Puts the turning arrow style back, since the size and rotation checks below depend on it.
    minimap->addMarker(*racer, {MarkerShape::Arrow, {0, 1, 0, 1}, 18, true});
    frame();
    // Looks the position up afresh on each call, so it can be used again after every frame.
    auto position = [&] { return view->getComponent<engine::Rect>()->position; };
    EXPECT_TRUE(view->activeInHierarchy());
    // The bike is at the origin, so 5 m east and 10 m north become 10 pixels right and 20 up.
    expectNear(position(), {10, -20}, "placed");
    EXPECT_EQ(view->getComponent<engine::Rect>()->size.x, 18);

    racer->setPosition({-5, 0, 0});
    racer->setEulerAngles({0, 90, 0});
    frame();
    expectNear(position(), {-10, 0}, "moved with its object");
    EXPECT_NEAR(view->getComponent<engine::TextureView>()->rotation, 90, 1e-3f) << "turns with its object";
    // A marker object laid flat over its racer (facing down) heads where its top points.
    racer->setEulerAngles({90, 0, -120});
    frame();
    // When an object faces straight down its forward vector has no compass heading, so the heading
    // has to come from its up direction.
    EXPECT_NEAR(view->getComponent<engine::TextureView>()->rotation, 120, 1e-3f) << "a flat marker turns too";
    racer->setEulerAngles({0, 90, 0});
    minimap->northUp = false;
    bike->setEulerAngles({0, 90, 0});
    frame();
    // The racer's heading of 90 less the map's own turn of 90 leaves the marker upright.
    EXPECT_NEAR(view->getComponent<engine::TextureView>()->rotation, 0, 1e-3f) << "and with the map";

    racer->setActive(false);
    frame();
    // The marker is hidden but kept, so the same view comes back when the object is active again.
    EXPECT_FALSE(view->activeSelf()) << "an inactive object's marker hides";
    racer->setActive(true);
    frame();
    EXPECT_TRUE(view->activeSelf());

    world.destroy(racer);
    // Two frames leave time for the object to be removed and then for the map to notice and drop
    // its marker.
    frame();
    frame();
    EXPECT_TRUE(minimap->markers().empty()) << "a destroyed object's marker goes with it";

    SceneObject* other = world.createObject("Other");
    minimap->addMarker(*other);
    minimap->removeMarker(*other);
    // Removal shows at once, without a frame in between.
    EXPECT_EQ(minimap->markerFor(*other), nullptr);
}

TEST_F(MinimapTest, RulesGiveTaggedObjectsAndComponentCarriersTheirMarkers) {
    SceneObject* level = world.createObject("Level");
    SceneObject* checkpoint = world.createObject("CheckPoint0", level);
    checkpoint->tag = "CheckPoint";
    SceneObject* zone = world.createObject("Zone");
    zone->addComponent<engine::Light>();
    SceneObject* plain = world.createObject("Plain");
    SceneObject* noEntry = world.createObject("NoEntry1", level);
    noEntry->tag = "CheckPoint";
    // Switched off before the first frame, so the rules have to find objects in inactive branches
    // too.
    level->setActive(false);
    // Both the first and the second rule fit NoEntry1, which has the same tag as the checkpoint;
    // the first also asks for the name. The order matters: with the general rule in front,
    // NoEntry1 would get a flag.
    minimap->markerRules = {{"CheckPoint", "", "NoEntry", MarkerShape::Diamond, kGround, 14},
                            {"CheckPoint", "", "", MarkerShape::Flag, kRoad, 14},
                            {"", "Light", "", MarkerShape::Ring, kRoad, 22}};
    frame();

    ASSERT_NE(minimap->markerFor(*checkpoint), nullptr);
    ASSERT_NE(minimap->markerFor(*zone), nullptr);
    EXPECT_EQ(minimap->markerFor(*plain), nullptr);
    EXPECT_EQ(minimap->markerFor(*zone)->style.shape, MarkerShape::Ring);
    EXPECT_EQ(minimap->markerFor(*checkpoint)->style.shape, MarkerShape::Flag);
    EXPECT_EQ(minimap->markerFor(*noEntry)->style.shape, MarkerShape::Diamond) << "the first rule met wins";
    const SceneObject* layer = minimap->markerFor(*zone)->view->parent();
    // Later children are drawn over earlier ones, so the first rule's marker must be the last
    // child of the layer.
    EXPECT_EQ(layer->child(layer->childCount() - 1), minimap->markerFor(*noEntry)->view.get())
        << "the first rule's markers are drawn last, over the others";
    // The object does have a marker, but its view is inactive because its parent is. It appears on
    // the first frame after the level is switched on.
    EXPECT_FALSE(minimap->markerFor(*checkpoint)->view->activeSelf()) << "its level is not being ridden";
    level->setActive(true);
    frame();
    EXPECT_TRUE(minimap->markerFor(*checkpoint)->view->activeSelf());
}

TEST_F(MinimapTest, RoadsArePaintedFromTheSurfacesOfTheScene) {
    // The avenue is 12 m wide and covers x from -6 to 6, which is why the spots below try 5 as
    // road and 8 as ground.
    slab("AvenueNS", {0, 0, 0}, 12, 200);
    slab("StreetEW", {0, 0, 40}, 200, 12);
    // Turned by 45 degrees, so its bounding box is far larger than the road itself. Painting the
    // box would wrongly cover the corners.
    slab("Diagonal", {60, 0, -60}, 8, 60, 45);
    slab("Lawn", {-50, 0, -50}, 30, 30, 0, nullptr, "Grass");
    SceneObject* level = world.createObject("StuntLevel");
    slab("Track", {-60, 0, -20}, 40, 10, 0, level);
    // The level's track still belongs to the collected footprints, but it is not painted while the
    // level is inactive.
    level->setActive(false);
    frame();

    const RoadPicture& roads = minimap->roads();
    // The three streets and the track make four. The lawn is left out because its material is not
    // among the layers.
    EXPECT_EQ(roads.footprints().size(), 4u) << "every road surface, ridden now or not";
    ASSERT_NE(minimap->mapView()->picture, nullptr);
    struct Spot {
        Vec3 at;
        bool road;
        const char* what;
    };
    // On the turned street, {80, -40} lies about 28 m along it, inside its half length of 30. The
    // point {74, -74} is about 20 m to the side, far beyond its half width of 4.
    const Spot spots[] = {
        {{0, 0, -90}, true, "on the avenue"},
        {{5, 0, 10}, true, "inside the avenue's edge"},
        {{8, 0, 10}, false, "just off it"},
        {{-90, 0, 40}, true, "on the street"},
        {{60, 0, -60}, true, "on the turned street"},
        {{60 + 20, 0, -60 + 20}, true, "along the turned street"},
        {{60 + 14, 0, -60 - 14}, false, "beside the turned street, inside its box"},
        {{-50, 0, -50}, false, "grass is not road"},
        {{-60, 0, -20}, false, "a level not being ridden"},
    };
    // Samples the painted picture by world position, so painting and coordinate mapping are tested
    // together.
    for (const Spot& s : spots) {
        const engine::Color c = roads.colorAt(s.at);
        EXPECT_TRUE(s.road ? isRoad(c) : isGround(c)) << s.what << ": " << c.r << " " << c.g << " " << c.b;
    }
    // The picture holds every surface with the margin round it, north at the top.
    EXPECT_LT(roads.uvOf({0, 0, 100}).y, roads.uvOf({0, 0, -100}).y);
    // The westernmost road is StreetEW, which ends at x = -100, so the picture has to begin at
    // least the margin further west. The 0.01 absorbs rounding.
    EXPECT_LE(roads.origin().x, -100 - minimap->margin + 0.01f);

    level->setActive(true);
    frame();
    // The roads reference was taken before the level opened, so the picture must be repainted
    // within the same RoadPicture object.
    EXPECT_TRUE(isRoad(roads.colorAt({-60, 0, -20}))) << "painted again once its level opens";
}

} // namespace
