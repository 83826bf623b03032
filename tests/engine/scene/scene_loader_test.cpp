// Scene files end to end through the content catalogue: a good scene builds exactly what it says
// (references, templates, creation order), and every kind of malformed file or scene name is
// refused with one line naming the file, the place and the expectation, leaving the world as it was.
#include "engine/core/binding.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene/content_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

// Loads scene and asset files into a World and checks either the objects that come out or the
// error line. Probe components write their label to one journal as they are created and enabled,
// which shows what ran and in which order. The journal is shared by all tests of the process, so
// it is cleared before a load or copy whose entries are compared. The failure tests first load a
// good scene and then check that its objects, templates and name outlast each refused load. The
// asset test writes its own small files to a temporary folder instead.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// kAssetType is the same word that registerTestTypes registers the reader under and that the files
// give as kind. base lets one look need another, which is what the tests for load order and for
// circular needs rely on.
struct Look : Asset {
    static constexpr const char* kAssetType = "look";
    Color color;
    std::shared_ptr<Look> base;
};

// A plain record inside a component's list. Its object reference sits two levels deep and still
// has to be resolved like a direct one.
struct Stop {
    std::string name;
    Ref<SceneObject> at;
    static void describe(TypeBuilder<Stop>& t) {
        t.field("name", &Stop::name);
        t.field("at", &Stop::at);
    }
};

// Has a field of many kinds a scene file can fill: plain values, references to objects and
// components, lists, records, bindings and an asset.
class Probe : public Component {
public:
    std::string label;
    float speed = 0;
    int laps = 0;
    bool loop = false;
    Vec3 axis;
    Color tint;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    std::vector<Ref<SceneObject>> waypoints;
    std::vector<Stop> stops;
    std::vector<Binding> onClick;
    std::shared_ptr<Look> look;

    // The error for an unknown key lists these names in this order, followed by enabled. Adding,
    // renaming or moving a field changes the text expected in the UnknownField case.
    static void describe(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label);
        t.field("speed", &Probe::speed);
        t.field("laps", &Probe::laps);
        t.field("loop", &Probe::loop);
        t.field("axis", &Probe::axis);
        t.field("tint", &Probe::tint);
        t.field("target", &Probe::target);
        t.field("peer", &Probe::peer);
        t.field("waypoints", &Probe::waypoints);
        t.field("stops", &Probe::stops);
        t.field("onClick", &Probe::onClick);
        t.field("look", &Probe::look);
    }
    // Uses label, so the fields from the file must be filled in before this runs; otherwise the
    // journal would hold a bare ".create".
    void onCreate() override { journal().push_back(label + ".create"); }
    void onEnable() override { journal().push_back(label + ".enable"); }
};

// Its two references point at templates, one defined in the scene file itself and one in an
// included file.
class Spawner : public Component {
public:
    Ref<SceneObject> prefab;
    Ref<SceneObject> arrow;
    static void describe(TypeBuilder<Spawner>& t) {
        t.field("prefab", &Spawner::prefab);
        t.field("arrow", &Spawner::arrow);
    }
};

// Called at the start of each test here, so the same names are registered again and again within
// one process.
void registerTestTypes() {
    registerRecord<Stop>("Stop");
    registerComponent<Probe>("Probe");
    registerComponent<Spawner>("Spawner");
    // The reader does not set the look's name; that is left to the catalogue, and the tests later
    // find looks by it.
    AssetCatalogue::registerKind("look", [](const FieldSource& def, AssetCatalogue&) {
        auto look = std::make_shared<Look>();
        // kind and name have no branch here, so the source must not pass them on, or they would be
        // refused as unknown fields. The words given to fail follow "expected" in the error line.
        def.forEachMember([&](std::string_view key, const FieldSource& v) {
            if (key == "color")
                readField(look->color, v);
            else if (key == "base")
                readField(look->base, v);
            else
                v.fail("a field of look (color, base)");
        });
        return std::shared_ptr<Asset>(look);
    });
}

// The last folder name matters: error lines start with it, as in data/scenes/WrongType.json.
const std::string kData = std::string(MOTOCITY_TEST_DATA_DIR) + "/data";

class SceneLoaderTest : public ::testing::Test {
protected:
    // The types come first, because loadAssets needs the reader for look. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        registerTestTypes();
        log::setQuiet(true);
        journal().clear();
        world.setSceneProvider(&catalogue);
        std::string error;
        ASSERT_TRUE(catalogue.loadAssets(world, error)) << error;
    }
    // Declared before world, which is given its address, so it is destroyed after it.
    ContentCatalogue catalogue{kData};
    World world;
};

TEST_F(SceneLoaderTest, GoodSceneBuildsObjectsReferencesAndTemplates) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("Good", error)) << error;

    // Creation runs depth-first in file order, components in order, activation right after each
    // creation; the inactive panel, the disabled component and the templates stay untouched.
    EXPECT_EQ(journal(), (std::vector<std::string>{"canvas.create", "canvas.enable", "next.create",
                                                   "next.enable", "icon.create", "icon.enable", "ride.create",
                                                   "ride.enable", "idle.create"}));
    // Canvas and Ride; templates do not count as roots.
    ASSERT_EQ(world.roots().size(), 2u);
    EXPECT_EQ(world.find("Marker"), nullptr) << "templates are not live";
    EXPECT_EQ(world.find("Arrow"), nullptr);

    SceneObject* canvas = world.find("/Canvas");
    SceneObject* panel = world.find("/Canvas/Panel");
    SceneObject* next = world.find("/Canvas/Next");
    SceneObject* icon = world.find("/Canvas/Next/Icon");
    SceneObject* ride = world.find("/Ride");
    ASSERT_TRUE(canvas && panel && next && icon && ride);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(next->tag, "Button");
    EXPECT_EQ(next->localPosition(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(next->localEulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(next->localScale(), (Vec3{2, 2, 2}));

    auto* p = next->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->laps, 3);
    EXPECT_TRUE(p->loop);
    EXPECT_EQ(p->axis, (Vec3{0, 1, 0}));
    // The alpha byte is 128 of 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128.f / 255.f, 1e-3f);
    // A reference may name an inactive object.
    EXPECT_EQ(p->target.get(), panel);
    EXPECT_EQ(p->peer.get(), ride->getComponent<Probe>()) << "a component reference by #id";
    ASSERT_EQ(p->waypoints.size(), 3u);
    // List order is kept. Icon and Ride are created after Next, as the journal shows, so
    // references in Next must be resolved to objects that come later in the file.
    EXPECT_EQ(p->waypoints[0].get(), canvas);
    EXPECT_EQ(p->waypoints[1].get(), ride);
    EXPECT_EQ(p->waypoints[2].get(), icon);
    ASSERT_EQ(p->stops.size(), 2u);
    EXPECT_EQ(p->stops[0].at.get(), ride);
    EXPECT_EQ(p->stops[1].name, "end");
    EXPECT_EQ(p->stops[1].at.get(), canvas);
    ASSERT_TRUE(p->look);
    // Compares the pointers, not the contents.
    EXPECT_EQ(p->look, world.assets().find<Look>("Gold")) << "assets are shared, not copied";
    ASSERT_TRUE(p->look->base) << "an asset naming one defined later in its file";
    EXPECT_EQ(p->look->base->name, "Metal");

    auto probes = ride->getComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    // The second Probe is the "idle" one: it was created but has no enable entry in the journal.
    EXPECT_FALSE(probes[1]->enabled());

    // The binding runs on the object it names.
    invokeAll(p->onClick);
    EXPECT_TRUE(panel->activeSelf());
    // The panel was inactive during the load and had no entry until now; switching it on is what
    // enables its Probe.
    EXPECT_EQ(journal().back(), "panel.enable");

    // Scene objects reach templates (local and included) by #id; copies remap internal refs.
    auto* spawner = ride->getComponent<Spawner>();
    ASSERT_NE(spawner, nullptr);
    SceneObject* marker = world.findTemplate("Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(spawner->prefab.get(), marker);
    EXPECT_EQ(spawner->arrow.get(), world.findTemplate("Arrow"));
    EXPECT_FALSE(marker->inWorld());
    // Inside the template the reference points at the template's own child, which the copy made
    // below must not share.
    EXPECT_EQ(marker->getComponent<Probe>()->target.get(), marker->child(0));

    // Leaves just the entries made by the copy for the comparison.
    journal().clear();
    SceneObject* copy = world.instantiate(*marker);
    EXPECT_EQ(journal(), (std::vector<std::string>{"marker.create", "marker.enable"}));
    auto* cp = copy->getComponent<Probe>();
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(cp->target.get(), copy->child(0)) << "a reference inside the template points at the copy";
    EXPECT_EQ(cp->peer.get(), ride->getComponent<Probe>()) << "a reference out of the template is kept";
}

// One scene that must be refused. With a path, the error has to start with the scene's file and
// that place; without one, only the expected text is looked for.
struct BadFile {
    const char* scene;
    const char* path;     // "at ..." part; null when the error has no JSON path
    const char* expected; // the rest of the line
};

TEST_F(SceneLoaderTest, MalformedFilesFailWithOneLineAndKeepTheCurrentScene) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("Good", error)) << error;
    // Kept to show later that the very same objects are still there, not equal ones built anew.
    SceneObject* next = world.find("/Canvas/Next");
    SceneObject* marker = world.findTemplate("Marker");

    const BadFile cases[] = {
        {"UnknownType", "at objects[0].components[0].type",
         "expected the name of a registered component type, found \"Rocket\""},
        {"UnknownField", "at objects[0].children[1].components[0].sped",
         "expected a field of Probe (label, speed, laps, loop, axis, tint, target, peer, waypoints, stops, "
         "onClick, "
         "look, enabled), found the key \"sped\""},
        {"WrongType", "at objects[1].components[0].speed", "expected a number, found \"fast\""},
        {"DanglingPath", "at objects[0].components[0].target",
         "expected an object, found \"/Canvas/Nope\" (no object of the scene has that path)"},
        {"DanglingId", "at objects[0].components[0].waypoints[1]",
         "expected an object, found \"#missing\" (no object has that id)"},
        {"MissingComponent", "at objects[1].components[0].peer",
         "expected an object with a Probe component, found \"#bare\""},
        {"DuplicateId", "at templates[0].id",
         "expected an id used once (it is also the id at objects[0].id of data/scenes/DuplicateId.json), "
         "found \"same\""},
        {"Truncated", "at line 2, column 1", "not valid JSON"},
        {"DuplicateKey", "at objects[0].components[0].speed",
         "expected each key once in an object, found the key \"speed\" again"},
        {"UnknownAsset", "at objects[0].components[0].look",
         "expected the name of a look asset, found \"Nope\""},
        {"UnknownOperation", "at objects[0].components[0].onClick[0].op",
         "expected an operation of SceneObject (no operation named \"Explode\"), found \"Explode\""},
        {"UnknownObjectKey", "at objects[0].colour",
         "expected one of the object keys name, id, tag, active, transform, components, children, found the "
         "key "
         "\"colour\""},
        {"BadInclude", "at include[0]",
         "expected the name of a file in data/templates, found \"../scenes/Good\""},
        {"BrokenInclude", nullptr,
         "data/templates/broken.json: at templates[0].components[0].laps: expected an integer, found "
         "\"many\""},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.scene);
        // Loading Good has filled the journal, so it is emptied before the check that nothing ran.
        journal().clear();
        error.clear();
        // The catalogue knows the name even though the file is malformed, so the refusal below
        // comes from the content and not from a missing scene.
        ASSERT_TRUE(catalogue.has(c.scene));
        EXPECT_FALSE(world.loadSceneNow(c.scene, error));
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // For BrokenInclude the fault lies in the template file, so the line names that file
        // instead of the scene's.
        if (c.path) {
            std::string head = "data/scenes/" + std::string(c.scene) + ".json: " + c.path;
            // rfind with position 0 can match only at the start, so this asks whether the error
            // begins with head.
            EXPECT_EQ(error.rfind(head, 0), 0u) << error;
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Nothing of the bad file ran, and the scene and its templates are as they were.
        EXPECT_TRUE(journal().empty());
        EXPECT_EQ(world.sceneName(), "Good");
        EXPECT_EQ(world.roots().size(), 2u);
        EXPECT_EQ(world.find("/Canvas/Next"), next);
        EXPECT_EQ(world.findTemplate("Marker"), marker);
    }

    // A load requested for the next frame fails the same way, with the line in the log.
    log::clear();
    // The request is accepted because the scene exists; the fault comes to light in runFrame,
    // which carries the load out.
    ASSERT_TRUE(world.loadScene("WrongType"));
    world.runFrame(0.01);
    EXPECT_EQ(world.find("/Canvas/Next"), next);
    // Quiet logging is on, yet lines must still be recorded for contains to find them.
    EXPECT_TRUE(log::contains("scene \"WrongType\" was not loaded: data/scenes/WrongType.json: at "
                              "objects[1].components[0].speed: expected a number, found \"fast\""));
}

TEST_F(SceneLoaderTest, SceneNamesThatArePathsAreRefused) {
    std::string error;
    ASSERT_TRUE(world.loadSceneNow("Good", error)) << error;
    // Names are listed bare, without folder or extension.
    EXPECT_EQ(catalogue.sceneNames().front(), "BadInclude");
    // Several of these would reach a real file if simply joined to a folder: scenes/Good with the
    // extension added, or Good.json inside scenes. Others differ from Good in case alone. The name
    // must therefore match a listed one exactly.
    for (const char* name : {"../x", "a/b", "/etc/passwd", "../scenes/Good", "..\\scenes\\Good",
                             "scenes/Good", "Good.json", "good", "..", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(catalogue.has(name));
        error.clear();
        EXPECT_FALSE(world.loadSceneNow(name, error));
        EXPECT_NE(error.find("not in the content catalogue"), std::string::npos) << error;
        // Asks the catalogue directly, so the refusal does not depend on a check made by the
        // world.
        EXPECT_FALSE(catalogue.prepare(world, name, error));
        // An unknown name is turned down at once, unlike the malformed WrongType scene, whose
        // request is accepted and fails a frame later.
        EXPECT_FALSE(world.loadScene(name));
        EXPECT_EQ(world.sceneName(), "Good");
    }
}

// Asset files that do not load, each in a content folder of its own.
TEST(AssetLoaderTest, MalformedAssetFilesFail) {
    // This test has no fixture, so it registers the types itself.
    registerTestTypes();
    log::setQuiet(true);
    // text is the whole of a.json and expected is how the error must begin. The last text is 41
    // characters long and stops with the list still open, so the fault is reported at column 42,
    // just past its end.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"assets": [{"kind": "sparkle", "name": "X"}]})",
         "c/assets/a.json: at assets[0].kind: expected a registered asset kind, found \"sparkle\""},
        {R"({"assets": [{"kind": "look", "name": "X", "base": "Nope"}]})",
         "c/assets/a.json: at assets[0].base: expected the name of a look asset, found \"Nope\""},
        {R"({"assets": [{"kind": "look", "name": "X"}, {"kind": "look", "name": "X"}]})",
         "c/assets/a.json: at assets[1].name: expected a name used once per kind (it is also the name at "
         "assets[0].name of c/assets/a.json), found \"X\""},
        {R"({"assets": [{"kind": "look", "name": "A", "base": "B"}, {"kind": "look", "name": "B", "base": "A"}]})",
         "c/assets/a.json: at assets[0].base: expected the name of a look asset that does not, in turn, need "
         "this "
         "one, found \"B\""},
        {R"({"assets": [{"kind": "look", "name": "A", "shine": 1}]})",
         "c/assets/a.json: at assets[0].shine: expected a field of look (color, base), found 1"},
        {R"({"assets": [{"kind": "look", "name": "A"})", "c/assets/a.json: at line 1, column 42"},
    };
    // The process id keeps test runs at the same time out of each other's folder. The final "c" is
    // the name the expected lines start with.
    auto dir = std::filesystem::temp_directory_path() / ("scene-assets-" + std::to_string(getpid())) / "c";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears what the previous case wrote.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // loadAssets reads it.
        std::ofstream(dir / "assets" / "a.json") << c.text;
        // A new world for each case, so that names such as X or A cannot clash with those of an
        // earlier one.
        World world;
        std::string error;
        EXPECT_FALSE(loadAssets(world, dir, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
    // Removes the folder named after the process, not just the "c" inside it.
    std::filesystem::remove_all(dir.parent_path());
}

} // namespace
