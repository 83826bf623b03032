// What the renderer would draw, checked without GL: instancing groups, culling, cameras.
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Tests fill the World with renderers, call gather() to collect the drawable items, then group()
// to sort those items into instanced groups, and read the result from the list. gather() must come
// first, since group() works on the items it left behind. The later tests leave the list alone and
// check the camera and frustum maths that decide what is in view.
class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override { registerRenderTypes(); }

    // Mesh and material are shared pointers, so passing the same one again makes renderers that
    // can be grouped. A null material is allowed and means the fallback. The renderer is returned
    // for the caller to adjust further.
    MeshRenderer* addBox(Vec3 at, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                         SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject("Box", parent);
        o->setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->material = std::move(mat);
        return r;
    }

    // Matches by address and returns the first group found, or 0 if there is none. Were one pair
    // ever split over two groups, the count would come out short, which is how the tests would
    // notice.
    std::size_t instancesOf(const Mesh* mesh, const Material* mat) const {
        for (const DrawGroup* g : list.groups())
            if (g->mesh == mesh && g->material == mat) return g->instances.size();
        return 0;
    }

    World world;
    // Handed to gather() for whatever has no material. Tests recognise it by its address, so its
    // default values do not matter.
    Material fallback;
    DrawList list;
};

} // namespace

TEST_F(DrawListTest, IdenticalMeshAndMaterialShareOneInstancedGroup) {
    auto box = Mesh::box(), cylinder = Mesh::cylinder();
    auto grey = Material::make({0.5f, 0.5f, 0.5f, 1}), red = Material::make({1, 0, 0, 1});
    for (int i = 0; i < 300; ++i)
        addBox({static_cast<float>(i), 0, 0}, box, grey);
    for (int i = 0; i < 20; ++i)
        addBox({0, 0, static_cast<float>(i)}, box, red);
    for (int i = 0; i < 5; ++i)
        addBox({0, 5, static_cast<float>(i)}, cylinder, grey);
    addBox({0, 9, 0}, box, nullptr); // no material: the renderer's default

    list.gather(world, &fallback);
    list.group({}, Vec3::zero());
    // Four distinct pairs: grey boxes, red boxes, grey cylinders and the box on the fallback.
    // Sharing only the mesh or only the material is not enough to share a group.
    EXPECT_EQ(list.groups().size(), 4u);
    EXPECT_EQ(instancesOf(box.get(), grey.get()), 300u);
    EXPECT_EQ(instancesOf(box.get(), red.get()), 20u);
    EXPECT_EQ(instancesOf(cylinder.get(), grey.get()), 5u);
    EXPECT_EQ(instancesOf(box.get(), &fallback), 1u);
    // 300 + 20 + 5 + 1: grouping neither drops nor repeats an item.
    EXPECT_EQ(list.instanceCount(), 326u);
}

TEST_F(DrawListTest, DisabledRenderersAndInactiveObjectsAreLeftOut) {
    auto box = Mesh::box();
    auto grey = Material::make({0.5f, 0.5f, 0.5f, 1});
    SceneObject* parent = world.createObject("Block");
    MeshRenderer* a = addBox({}, box, grey, parent);
    MeshRenderer* b = addBox({}, box, grey);
    addBox({}, box, grey);
    b->setEnabled(false);
    parent->setActive(false);
    list.gather(world, &fallback);
    // Only the third box is left: the first sits under an inactive parent, though its own object
    // was never switched off, and the second has its renderer disabled.
    EXPECT_EQ(list.items.size(), 1u);

    parent->setActive(true);
    b->setEnabled(true);
    world.destroy(&a->object());
    // Gathering waits for a full frame after destroy(), so the test asks for the renderer to be
    // gone by then, not at the moment of the call.
    world.runFrame(1.0 / 60);
    list.gather(world, &fallback);
    EXPECT_EQ(list.items.size(), 2u) << "a destroyed renderer leaves the live list";

    // This renderer has a mesh and is enabled, so only the world it belongs to can keep it out of
    // the list.
    World other; // renderers of another world are not ours to draw
    SceneObject* o = other.createObject("Elsewhere");
    o->addComponent<MeshRenderer>()->mesh = box;
    list.gather(world, &fallback);
    EXPECT_EQ(list.items.size(), 2u);
}

TEST_F(DrawListTest, FurnitureFarFromEveryEyeIsNotGathered) {
    // Benches drawn out to 50 m at 10, 60 and 300 m along x, and a wall drawn as far as any eye sees.
    auto box = Mesh::box();
    auto wood = Material::make({0.6f, 0.4f, 0.2f, 1});
    // drawDistance is set on the three benches only; the wall keeps its default, which does not
    // cut it off even at 500 m.
    for (float x : {10.0f, 60.0f, 300.0f})
        addBox({x, 0, 0}, box, wood)->drawDistance = 50;
    addBox({500, 0, 0}, box, wood);
    list.gather(world, &fallback, {Vec3::zero()});
    // The bench at 60 m stays although its limit is 50, so drawDistance is not a sharp cut at this
    // stage; the one at 300 m is well past it.
    EXPECT_EQ(list.items.size(), 3u) << "the far bench left out; the one just past 50 m kept for its size";
    // Being near one eye is enough: the far bench is 300 m from the first and 0 m from the second.
    list.gather(world, &fallback, {Vec3::zero(), {300, 0, 0}});
    EXPECT_EQ(list.items.size(), 4u) << "a second camera beside the far bench";
    list.gather(world, &fallback);
    EXPECT_EQ(list.items.size(), 4u) << "no eyes: everything";
}

// A part's material is settled in steps: the renderer's materials entry at the part's index, then
// the part's own material, then the renderer's single material. A null entry passes the choice on
// to the next step.
TEST_F(DrawListTest, ModelPartsJoinTheGroupsOfTheirMeshAndMaterial) {
    auto wheelMesh = Mesh::cylinder(0.3f, 0.1f);
    auto tyre = Material::make({0.1f, 0.1f, 0.1f, 1}), paint = Material::make({0, 0.4f, 1, 1});
    auto bike = std::make_shared<Model>();
    // The cylinder's axis is y; turning it 90 degrees about z lays it along x, so the wheel stands
    // upright and rolls along z.
    bike->parts.push_back({"Front", wheelMesh, tyre, {0, 0.3f, 0.7f}, Quat::euler({0, 0, 90}), {1, 1, 1}});
    bike->parts.push_back({"Back", wheelMesh, tyre, {0, 0.3f, -0.7f}, Quat::euler({0, 0, 90}), {1, 1, 1}});
    bike->parts.push_back({"Frame", Mesh::box({0.2f, 0.4f, 1.2f}), nullptr, {0, 0.6f, 0}, {}, {1, 1, 1}});
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = world.createObject("Bike");
        o->setPosition({static_cast<float>(i) * 3, 0, 0});
        auto* r = o->addComponent<MeshRenderer>();
        r->model = bike;
        r->material = paint; // parts without a material of their own take this one
    }
    // One bike repainted through its own materials list: only its frame changes group.
    auto gold = Material::make({1, 0.8f, 0, 1});
    // The list runs parallel to the model's parts, so gold at index 2 is the frame and the nulls
    // leave both wheels as they were. The three bikes share a name, but the counts below hold
    // whichever one is found.
    world.find("Bike")->getComponent<MeshRenderer>()->materials = {nullptr, nullptr, gold};

    list.gather(world, &fallback);
    list.group({}, Vec3::zero());
    // Two wheels on each of three bikes. The renderers' paint must not replace the tyre material
    // that the parts bring along.
    EXPECT_EQ(instancesOf(wheelMesh.get(), tyre.get()), 6u);
    EXPECT_EQ(instancesOf(bike->parts[2].mesh.get(), paint.get()), 2u);
    EXPECT_EQ(instancesOf(bike->parts[2].mesh.get(), gold.get()), 1u);

    // Part placements compose with the object's transform.
    const DrawItem& front = list.items[0];
    Vec3 hub = front.world.transformPoint(Vec3::zero());
    EXPECT_NEAR(hub.z, 0.7f, 1e-5f);
    EXPECT_NEAR(hub.y, 0.3f, 1e-5f);
    // The wheel centres are 1.4 apart and a radius of 0.3 sticks out at either end, making 2.0.
    // The 1.2 long frame fits inside that.
    EXPECT_NEAR(bike->bounds().size().z, 0.7f * 2 + 0.6f, 1e-4f);
}

// Blending needs what lies behind to be drawn already, so solid groups go first and see-through
// ones follow from far to near. The boxes are added in another order, and the solid one stands
// between the two panes, so neither insertion order nor plain distance order would pass.
TEST_F(DrawListTest, SeeThroughGroupsComeLastFarthestFirst) {
    auto box = Mesh::box();
    auto glassNear = Material::make({1, 1, 1, 0.5f}), glassFar = Material::make({1, 1, 1, 0.3f});
    auto solid = Material::make({1, 1, 1, 1});
    addBox({0, 0, 5}, box, glassNear);
    addBox({0, 0, 50}, box, glassFar);
    addBox({0, 0, 20}, box, solid);
    list.gather(world, &fallback);
    const auto& groups = list.group({}, Vec3::zero());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->material, solid.get());
    EXPECT_EQ(groups[1]->material, glassFar.get());
    EXPECT_EQ(groups[2]->material, glassNear.get());
}

TEST_F(DrawListTest, FrustumKeepsWhatTheCameraSees) {
    SceneObject* camObj = world.createObject("Camera");
    auto* cam = camObj->addComponent<Camera>();
    camObj->setPosition({0, 0, -10});
    // Projection times view, in that order: a point is moved into camera space first and projected
    // after that. Frustum takes the combined matrix.
    Mat4 vp = cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix();
    Frustum f(vp);
    EXPECT_TRUE(f.intersectsSphere({0, 0, 0}, 1));
    EXPECT_FALSE(f.intersectsSphere({0, 0, -20}, 1)) << "behind the camera";
    EXPECT_FALSE(f.intersectsSphere({100, 0, 0}, 1)) << "far off to the side";
    // The camera stands at z = -10 looking along +z. This sphere starts at z = 975 and the next
    // one at z = 1190, so the camera's default far plane has to lie between them.
    EXPECT_TRUE(f.intersectsSphere({0, 0, 985}, 10)) << "just inside the far plane";
    EXPECT_FALSE(f.intersectsSphere({0, 0, 1200}, 10)) << "beyond the far plane";
}

TEST_F(DrawListTest, SweptSphereReachesTheFrustumAnywhereAlongItsPath) {
    // A caster's shadow: a sphere swept down-sun. It counts when any part of the sweep is seen.
    SceneObject* camObj = world.createObject("Camera");
    auto* cam = camObj->addComponent<Camera>();
    camObj->setPosition({0, 0, -10});
    Frustum f(cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix());
    // a and b are the ends of the sweep; when they are equal, the test is that of a still sphere.
    // Two cases have both ends out of view yet count as seen, so checking the ends alone would not
    // do. The last sweep reaches z = -12 + 1.5 = -10.5, just short of the camera at -10.
    struct Case {
        Vec3 a, b;
        float radius;
        bool seen;
        const char* why;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 1, true, "a sphere in view, swept nowhere"},
        {{0, 0, -20}, {0, 0, -20}, 1, false, "behind the camera, swept nowhere"},
        {{0, 0, -20}, {0, 0, 20}, 1, true, "behind the camera, its sweep crossing the view"},
        {{100, 0, 0}, {-100, 0, 0}, 1, true, "off to one side, swept across to the other"},
        {{100, 0, 0}, {200, 0, 0}, 1, false, "off to the side, swept further away"},
        {{100, 0, -20}, {100, 0, 20}, 1, false, "swept alongside the view, outside it"},
        {{0, 0, -20}, {0, 0, -12}, 1.5f, false, "stopping short of the camera"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.intersectsSweptSphere(c.a, c.b, c.radius), c.seen) << c.why;
        // A sweep has no direction, so swapping its ends must give the same answer.
        EXPECT_EQ(f.intersectsSweptSphere(c.b, c.a, c.radius), c.seen) << c.why << " (swept back)";
    }
}

TEST_F(DrawListTest, CameraMapsItsRightToTheRightOfTheScreen) {
    SceneObject* camObj = world.createObject("Camera");
    auto* cam = camObj->addComponent<Camera>();
    camObj->setPosition({0, 2, -10});
    // A turned and raised camera makes the test sensitive to mirrored axes or a transposed view
    // matrix, which a camera at the origin facing along z could hide.
    camObj->setEulerAngles({0, 30, 0});
    Vec2 view{1280, 720};
    Vec3 centre = cam->worldToScreenPoint(camObj->position() + camObj->forward() * 10, view);
    EXPECT_NEAR(centre.x, 640, 0.01f);
    EXPECT_NEAR(centre.y, 360, 0.01f);
    // The third value is the distance in front of the camera, not a depth from 0 to 1; further
    // down it turns negative for a point behind.
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    Vec3 right = cam->worldToScreenPoint(camObj->position() + camObj->forward() * 10 + camObj->right(), view);
    Vec3 up = cam->worldToScreenPoint(camObj->position() + camObj->forward() * 10 + camObj->up(), view);
    EXPECT_GT(right.x, 640) << "the object's right is the screen's right";
    EXPECT_LT(up.y, 360) << "up is towards the top of the screen (pixel rows run down)";
    EXPECT_LT(cam->worldToScreenPoint(camObj->position() - camObj->forward(), view).z, 0);

    Vec3 origin, dir;
    cam->screenPointToRay({640, 360}, view, origin, dir);
    // The reverse mapping: the middle of the screen must give back the forward direction. For unit
    // vectors, 0.9999 allows less than one degree.
    EXPECT_GT(dot(dir, camObj->forward()), 0.9999f);
}

TEST_F(DrawListTest, MainCameraPrefersTheTaggedOne) {
    // main() takes no world, so this also relies on the cameras of earlier tests having gone with
    // their worlds.
    EXPECT_EQ(Camera::main(), nullptr);
    SceneObject* a = world.createObject("A");
    auto* first = a->addComponent<Camera>();
    SceneObject* b = world.createObject("B");
    auto* tagged = b->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), first) << "no tag: the first enabled camera";
    b->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    // A disabled camera does not count even with the tag, so the choice falls back to the untagged
    // one.
    tagged->setEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // The untagged camera was created first, so giving it the higher depth shows that the order
    // comes from depth and not from creation.
    first->depth = 5;
    tagged->setEnabled(true);
    auto order = Camera::allInWorld(world);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], tagged) << "lower depth draws first";
}
