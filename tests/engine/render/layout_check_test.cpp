// The layout check on small screens built in code: each rule caught and named by panel, widgets
// and shape; what a modal backdrop hides left out; a panel shown in turn; a widget on no canvas.
#include "engine/render/components.h"
#include "engine/render/font.h"
#include "engine/render/layout_check.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::LayoutFault;
using engine::SceneObject;

namespace {

// Each test builds a small screen under one canvas, runs the layout check over one or more screen
// shapes, and compares the reported lines word for word. The lines name widgets by their path, so
// the object names used while building are part of what is expected.
class LayoutCheckTest : public uitest::UiTest {
protected:
    void SetUp() override {
        std::string error;
        // The rules measure text, which needs a font. Skipping here also skips the test body, so
        // root is never used while it is still null.
        if (!engine::Font::available(error)) GTEST_SKIP() << error;
        engine::registerRenderTypes();
        root = canvas("Canvas");
    }
    // Keeps the order in which checkLayout reports, so a comparison with a whole list checks order
    // as well as content. An empty result means a clean layout.
    std::vector<std::string> lines(const std::vector<engine::LayoutShape>& shapes = {
                                       {"16:9", {1280, 720}, {}}}) {
        std::vector<std::string> out;
        for (const LayoutFault& f : engine::checkLayout(world, shapes))
            out.push_back(f.line());
        return out;
    }
    // Positions count from the parent's corner, so 0, 0 with the parent's own size covers it
    // exactly. The Text is returned so that a test can change the font size afterwards.
    engine::Text* label(SceneObject* parent, const std::string& name, const std::string& text, float x,
                        float y, float w, float h) {
        auto* t = box(parent, name, x, y, w, h)->addComponent<engine::Text>();
        t->text = text;
        t->fontSize = 24;
        return t;
    }
    SceneObject* panel(SceneObject* parent, const std::string& name, float x, float y, float w, float h) {
        SceneObject* p = box(parent, name, x, y, w, h);
        p->addComponent<engine::Image>()->color = {0, 0, 0, 0.8f};
        return p;
    }
    SceneObject* root = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(LayoutCheckTest, NamesEachRuleByPanelWidgetsAndShape) {
    struct Case {
        const char* name;
        // Stored as a function because the screen may only be built once the previous case has
        // been cleared away; building while the table is set up would put every case on one
        // canvas.
        std::function<void()> build;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"buttons apart and big enough",
         [this] {
             button(root, "A", 100, 100);
             button(root, "B", 200, 100);
         },
         {}},
        {"overlapping buttons",
         [this] {
             button(root, "A", 100, 100);
             button(root, "B", 150, 120);
         },
         {"the screen as it starts at 16:9: /Canvas/A overlaps /Canvas/B"}},
        {"a small target",
         [this] { button(root, "Tiny", 100, 100, 40, 60); },
         {"the screen as it starts at 16:9: /Canvas/Tiny is smaller than a 44-pixel touch target"}},
        {"a label over a button it is not part of",
         [this] {
             button(root, "A", 100, 100);
             label(root, "Caption", "WIDE CAPTION", 150, 100, 200, 50);
         },
         {"the screen as it starts at 16:9: the text of /Canvas/Caption overlaps /Canvas/A"}},
        {"a caption on its own button",
         [this] { label(&button(root, "A", 100, 100, 200, 50)->object(), "Caption", "GO", 0, 0, 200, 50); },
         {}},
        {"text past its panel",
         [this] {
             label(panel(root, "Window", 100, 100, 100, 40), "Title", "A TITLE FAR TOO LONG", 0, 0, 100, 40);
         },
         {"the screen as it starts at 16:9: the text of /Canvas/Window/Title runs outside /Canvas/Window"}},
        {"a button under a modal backdrop",
         [this] {
             // Front sits almost on top of Behind, which would be an overlap, but Shade covers the
             // whole canvas between them, so Behind cannot be reached.
             button(root, "Behind", 100, 100);
             panel(root, "Shade", 0, 0, 1280, 720);
             button(world.find("Shade"), "Front", 120, 110);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going from the last child to the first keeps the remaining indices valid even if a child
        // leaves the list during the loop.
        for (std::size_t i = root->childCount(); i-- > 0;)
            root->child(i)->setActive(false), world.destroy(root->child(i));
        // Runs a frame so that the old widgets are gone before the next case reuses names such as
        // A and B.
        world.runFrame(1.0 / 60);
        c.build();
        EXPECT_EQ(lines(), c.expected);
    }
}

TEST_F(LayoutCheckTest, TheNotchShapeFindsAControlInTheNotch) {
    // Laid out against the window's edge, as a full-screen backdrop is.
    button(root, "Steer", 20, 600, 80, 80)->object().getComponent<engine::Rect>()->ignoreSafeArea = true;
    std::vector<std::string> found = lines(engine::standardLayoutShapes());
    // All the standard shapes are checked, but just one line comes back: the same button is fine
    // on every shape without the notch.
    EXPECT_EQ(found, Lines{"the screen as it starts at 19.5:9 with a notch: /Canvas/Steer is outside "
                           "the safe area"});
}

TEST_F(LayoutCheckTest, APhoneShapeChecksTheLayoutAtItsMinimumSizes) {
    // 60 high and 70 apart, a caption of 14 in a strip of 20: clear as authored. At 1170 window
    // pixels high (1.625 to a reference pixel) with 132-pixel targets and 36-pixel text, the
    // buttons grow to 81 and overlap, and the caption grows to 22 and runs out of its strip.
    button(root, "Upper", 100, 100, 200, 60);
    button(root, "Lower", 100, 170, 200, 60);
    label(panel(root, "Strip", 400, 100, 300, 20), "Caption", "km/h", 0, 0, 300, 20)->fontSize = 14;
    // The last pair holds the minimum touch target and text size in window pixels. In reference
    // pixels they are 132 / 1.625 = 81 and 36 / 1.625 = 22, and two buttons 81 high placed 70
    // apart overlap by 11.
    const engine::LayoutShape phone{"a phone", {2532, 1170}, {}, {132, 36}};
    EXPECT_EQ(lines({{"16:9", {1280, 720}, {}, {}}}), Lines{});
    EXPECT_EQ(lines({phone}),
              (Lines{"the screen as it starts at a phone: /Canvas/Upper overlaps /Canvas/Lower",
                     "the screen as it starts at a phone: the text of /Canvas/Strip/Caption runs "
                     "outside /Canvas/Strip"}));
    // The check sets the shape's minimum sizes on the world's own UiSystem while it runs, so it
    // has to restore them or later layouts would keep the phone's sizes.
    EXPECT_EQ(world.system<engine::UiSystem>()->minimumSizes(), engine::MinimumSizes{}) << "put back";
}

TEST_F(LayoutCheckTest, EachPanelIsShownInTurnAndPutBack) {
    // Resume covers x 20 to 220 and y 20 to 80 of the panel, Quit x 100 to 300 and y 40 to 100.
    // The clash is invisible on the starting screen because the panel is off, so the line begins
    // with the panel instead.
    SceneObject* pause = panel(root, "Pause", 400, 200, 480, 320);
    button(pause, "Resume", 20, 20, 200, 60);
    button(pause, "Quit", 100, 40, 200, 60);
    pause->setActive(false);
    EXPECT_EQ(lines(),
              Lines{"panel /Canvas/Pause at 16:9: /Canvas/Pause/Resume overlaps /Canvas/Pause/Quit"});
    EXPECT_FALSE(pause->activeSelf());
}

TEST_F(LayoutCheckTest, AWidgetOnNoCanvasIsNamed) {
    world.createObject("Stray")->addComponent<engine::Button>();
    std::vector<LayoutFault> faults = engine::widgetsOnNoCanvas(world);
    ASSERT_EQ(faults.size(), 1u);
    // This check looks at the object tree alone and takes no shapes, so the line names none.
    EXPECT_EQ(faults[0].line(), "the screen as it starts: /Stray is a UI widget on no canvas");
}

TEST_F(LayoutCheckTest, APanelMustNotCoverAShowcasedObject) {
    SceneObject* cam = world.createObject("Camera");
    cam->addComponent<engine::Camera>();
    SceneObject* bike = world.createObject("Bike");
    // The tag is what puts the object under this rule. The camera is at its default place, so the
    // bike 5 units ahead appears around the middle of the screen, (640, 360).
    bike->tag = "Showcase";
    bike->setPosition({0, 0, 5});
    auto* mesh = bike->addComponent<engine::MeshRenderer>();
    mesh->mesh = engine::Mesh::box({1, 1, 1});
    SceneObject* side = panel(root, "Side", 0, 0, 400, 720);
    EXPECT_EQ(lines(), Lines{});
    // At 400 wide the panel ended left of the bike's edge at 592; at 800 it runs past the right
    // edge at 688.
    side->getComponent<engine::Rect>()->size = {800, 720};
    EXPECT_EQ(lines(),
              Lines{"the screen as it starts at 16:9: 3-D /Bike (592,312)-(688,408) is behind /Canvas/Side "
                    "(0,0)-(800,720)"});
    // A see-through layer over the whole screen that takes every touch is a dialog (a full-screen
    // ad drawing its own picture): it may cover the bike; one that lets touches through may not.
    SceneObject* layer = panel(root, "Layer", 0, 0, 1280, 720);
    auto* glass = layer->getComponent<engine::Image>();
    glass->color = {0, 0, 0, 1.0f / 255};
    // Side is still 800 wide and over the bike, yet nothing is reported: the dialog layer on top
    // excuses what it covers.
    EXPECT_EQ(lines(), Lines{});
    // Only the touch setting changes, so it alone decides whether the layer counts as a dialog.
    glass->raycastTarget = false;
    EXPECT_EQ(lines().size(), 1u);
}

} // namespace
