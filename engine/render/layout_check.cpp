// The layout check. Each screen is the draw list of the UI system at one window shape; an element
// wholly under a later touch-blocking picture (a modal backdrop) is out of sight and out of reach,
// so only what a player can see and touch is compared. Text is measured with the UI font, wrapped
// in its rect as the painter draws it.
#include "engine/render/layout_check.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/components.h"
#include "engine/render/mesh.h"
#include "engine/render/text_layout.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace engine {

namespace {

// Edges that only touch are no collision; less than this much of a reference pixel is a touch.
constexpr float kSlack = 0.5f;
// Frames a scene runs before it is checked: its start-up code fills texts, opens and closes
// its first panels and fades in.
constexpr int kSettleFrames = 60;

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) > kSlack &&
           std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) > kSlack;
}

bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// "(x0,y0)-(x1,y1)" in whole reference pixels, so a fault says how far to move things.
std::string extent(const ScreenRect& r) {
    auto n = [](float v) { return std::to_string(std::lround(v)); };
    return "(" + n(r.x) + "," + n(r.y) + ")-(" + n(r.x + r.width) + "," + n(r.y + r.height) + ")";
}

bool isAncestor(const SceneObject* a, const SceneObject* of) {
    for (const SceneObject* o = of ? of->parent() : nullptr; o; o = o->parent())
        if (o == a) return true;
    return false;
}

bool related(const SceneObject* a, const SceneObject* b) {
    return isAncestor(a, b) || isAncestor(b, a);
}

// One element of a screen with what the rules need of it.
struct Shown {
    SceneObject* object = nullptr;
    ScreenRect rect;
    bool interactive = false;       // a button or slider (touch pads are areas, not targets)
    bool picture = false;           // an image that shows
    bool blocks = false;            // takes touches: what is wholly under it is out of reach
    bool opaque = false;            // a picture mostly opaque: a panel
    std::optional<ScreenRect> text; // where its text is drawn
    bool hidden = false;
};

class TextSizes {
public:
    // The drawn size of `text` wrapped in `width` reference pixels, no run under `least`.
    Vec2 size(const Text& text, float width, float least) {
        auto key = std::make_tuple(text.text, text.fontSize, std::lround(width), text.richText,
                                   std::lround(least * 100));
        auto it = m_sizes.find(key);
        if (it != m_sizes.end()) return it->second;
        TextLayoutOptions o;
        o.fontSize = text.fontSize;
        o.minimumSize = least;
        o.wrapWidth = width;
        o.align = horizontalOf(text.alignment);
        TextLayout layout;
        std::string error;
        Vec2 s;
        if (layoutText(text.runs(), o, layout, error))
            s = {static_cast<float>(layout.image.width), static_cast<float>(layout.image.height)};
        return m_sizes[key] = s;
    }

private:
    std::map<std::tuple<std::string, int, long, bool, long>, Vec2> m_sizes;
};

ScreenRect textRect(const Text& text, const ScreenRect& r, float least, TextSizes& sizes) {
    Vec2 s = sizes.size(text, r.width, least);
    float fx = horizontalOf(text.alignment) == HorizontalAlign::Left     ? 0.0f
               : horizontalOf(text.alignment) == HorizontalAlign::Center ? 0.5f
                                                                         : 1.0f;
    float fy = verticalOf(text.alignment) == VerticalAlign::Top      ? 0.0f
               : verticalOf(text.alignment) == VerticalAlign::Middle ? 0.5f
                                                                     : 1.0f;
    return {r.x + (r.width - s.x) * fx, r.y + (r.height - s.y) * fy, s.x, s.y};
}

std::vector<Shown> screenOf(const UiSystem& ui, TextSizes& sizes) {
    const float leastText = ui.fit().minimum.text;
    std::vector<Shown> out;
    for (const UiElement& e : ui.drawList()) {
        Shown s{e.object, e.rect};
        SceneObject& o = *e.object;
        for (Selectable* w : o.getComponents<Selectable>())
            if (w->isActiveAndEnabled() && !dynamic_cast<PointerArea*>(w) && !e.rect.empty())
                s.interactive = true;
        if (Image* image = o.getComponent<Image>(); image && image->isActiveAndEnabled()) {
            Color c = image->color;
            if (image->sprite) c.a *= image->sprite->color.a;
            s.picture = c.a > 0 && !(image->fillMethod != FillMethod::None && image->fillAmount <= 0);
            s.opaque = c.a >= 0.5f && image->fillMethod == FillMethod::None;
            s.blocks = image->raycastTarget;
        }
        if (Text* text = o.getComponent<Text>();
            text && text->isActiveAndEnabled() && text->color.a > 0 && !text->plainText().empty())
            s.text = textRect(*text, e.rect, leastText, sizes);
        if (s.interactive || s.picture || s.text) out.push_back(s);
    }
    // Out of sight: wholly under a later touch-blocking picture that is neither its own part nor
    // its panel.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size() && !out[i].hidden; ++j)
            if (out[j].blocks && !related(out[i].object, out[j].object) &&
                inside(out[i].text ? *out[i].text : out[i].rect, out[j].rect))
                out[i].hidden = true;
    std::erase_if(out, [](const Shown& s) { return s.hidden; });
    return out;
}

// The nearest ancestor that draws a picture: the panel a text must stay on.
const Shown* panelOf(const std::vector<Shown>& screen, const SceneObject* o) {
    for (const SceneObject* p = o->parent(); p; p = p->parent())
        for (const Shown& s : screen)
            if (s.object == p && s.picture) return &s;
    return nullptr;
}

struct Checker {
    const LayoutRules& rules;
    std::vector<LayoutFault>& faults;
    std::string panel;
    std::string shape;

    void fault(std::string what) {
        LayoutFault f{panel, shape, std::move(what)};
        // A fault of the screen behind a panel is named once, with the first panel it shows under.
        if (std::find_if(faults.begin(), faults.end(), [&](const LayoutFault& g) {
                return g.shape == f.shape && g.what == f.what;
            }) == faults.end())
            faults.push_back(std::move(f));
    }

    void check(World& world, const UiSystem& ui, TextSizes& sizes) {
        const CanvasFit fit = ui.fit();
        const std::vector<Shown> screen = screenOf(ui, sizes);
        const float minTarget = std::max(rules.minTarget, fit.minimum.target);
        for (std::size_t i = 0; i < screen.size(); ++i) {
            const Shown& a = screen[i];
            const std::string an = a.object->path();
            if (a.interactive) {
                if (!inside(a.rect, fit.safeRect())) fault(an + " is outside the safe area");
                if (a.rect.width < minTarget - 0.01f || a.rect.height < minTarget - 0.01f)
                    fault(an + " is smaller than a " + std::to_string(std::lround(minTarget)) +
                          "-pixel touch target");
                for (std::size_t j = i + 1; j < screen.size(); ++j)
                    if (screen[j].interactive && !related(a.object, screen[j].object) &&
                        overlaps(a.rect, screen[j].rect))
                        fault(an + " overlaps " + screen[j].object->path());
                // A control sits wholly on a picture under it (its panel) or clear of it.
                for (std::size_t j = 0; j < screen.size(); ++j) {
                    const Shown& w = screen[j];
                    if (j == i || w.interactive || !w.picture || related(a.object, w.object) ||
                        inside(fit.safeRect(), w.rect) || !overlaps(a.rect, w.rect) ||
                        (j < i && inside(a.rect, w.rect)))
                        continue;
                    fault(an + (j < i ? " straddles the edge of " : " is under ") + w.object->path());
                }
            }
            if (a.text) checkText(screen, i, fit);
        }
        checkShowcase(world, screen, fit);
    }

    void checkText(const std::vector<Shown>& screen, std::size_t i, const CanvasFit& fit) {
        const Shown& t = screen[i];
        const ScreenRect& box = *t.text;
        const std::string tn = t.object->path();
        const Shown* panel = panelOf(screen, t.object);
        if (!inside(box, panel ? panel->rect : fit.screen()))
            fault("the text of " + tn + " runs outside " + (panel ? panel->object->path() : "the screen"));
        // What is drawn before the text's panel lies under the panel, not under the text.
        const std::size_t from = panel ? static_cast<std::size_t>(panel - screen.data()) : 0;
        for (std::size_t j = from; j < screen.size(); ++j) {
            const Shown& w = screen[j];
            if (j == i || related(t.object, w.object) || inside(fit.safeRect(), w.rect)) continue;
            const ScreenRect& other = w.text && !w.picture && !w.interactive ? *w.text : w.rect;
            if (!overlaps(box, other)) continue;
            // A picture drawn under the whole text is what it sits on.
            if (j < i && (w.picture || w.interactive) && inside(box, w.rect)) continue;
            // Text against text is reported once, from the earlier of the two.
            if (w.text && !w.picture && !w.interactive && j < i) continue;
            fault("the text of " + tn + " overlaps " + w.object->path());
        }
    }

    void checkShowcase(World& world, const std::vector<Shown>& screen, const CanvasFit& fit) {
        std::vector<Camera*> cams = Camera::allInWorld(world);
        if (cams.empty() || rules.showcaseTag.empty()) return;
        // A dimmed screen is a dialog or a loading screen, and a screen-wide layer that takes every
        // touch is one too (a full-screen ad over its own picture): either may cover what is on show.
        for (const Shown& s : screen)
            if ((s.opaque || s.blocks) && inside(fit.safeRect(), s.rect)) return;
        const Camera& cam = *cams.front();
        world.forEachObject(
            [&](SceneObject& o) {
                if (o.tag != rules.showcaseTag) return;
                std::optional<ScreenRect> shot = projected(o, cam, fit);
                if (!shot) return;
                for (const Shown& s : screen)
                    if (s.opaque && !inside(fit.safeRect(), s.rect) && overlaps(*shot, s.rect))
                        fault("3-D " + o.path() + " " + extent(*shot) + " is behind " + s.object->path() +
                              " " + extent(s.rect));
            },
            false);
    }

    // The screen rect around the renderers under `o`, as the camera sees them.
    static std::optional<ScreenRect> projected(SceneObject& o, const Camera& cam, const CanvasFit& fit) {
        float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        bool any = false;
        std::vector<SceneObject*> todo{&o};
        while (!todo.empty()) {
            SceneObject* n = todo.back();
            todo.pop_back();
            if (!n->activeInHierarchy()) continue;
            for (std::size_t k = 0; k < n->childCount(); ++k)
                todo.push_back(n->child(k));
            const MeshRenderer* m = n->getComponent<MeshRenderer>();
            if (!m || !m->isActiveAndEnabled()) continue;
            Bounds b = m->worldBounds();
            for (int c = 0; c < 8; ++c) {
                Vec3 p{c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z};
                Vec3 s = cam.worldToScreenPoint(p, fit.size);
                if (s.z <= 0) continue;
                x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
                y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
                any = true;
            }
        }
        if (!any) return std::nullopt;
        ScreenRect r{x0, y0, x1 - x0, y1 - y0};
        // The box around a bike is far larger than the bike: only its middle must stay clear.
        const float inset = 0.15f;
        return ScreenRect{r.x + r.width * inset, r.y + r.height * inset, r.width * (1 - 2 * inset),
                          r.height * (1 - 2 * inset)};
    }
};

// A panel holds widgets of its own, or is a whole layer of its canvas; a lone hidden picture
// (a lock, a tick) is a tile's state, which the screen's code sets.
bool isPanel(const SceneObject& o, const Canvas& c) {
    return o.childCount() > 0 ||
           (o.parent() == &c.object() && (o.getComponent<Image>() || o.getComponent<Text>()));
}

// The inactive objects under the screen canvases that a screen may show.
std::vector<SceneObject*> panelsOf(World& world) {
    std::vector<SceneObject*> out;
    world.forEachObject([&](SceneObject& o) {
        Canvas* c = canvasOf(o);
        if (!c || c->worldSpace || &c->object() == &o || o.activeSelf() || !isPanel(o, *c)) return;
        out.push_back(&o);
    });
    return out;
}

} // namespace

std::string LayoutFault::line() const {
    std::string where = panel == "-" ? "the screen as it starts" : "panel " + panel;
    if (shape != "-") where += " at " + shape;
    return where + ": " + what;
}

std::vector<LayoutShape> standardLayoutShapes(float height) {
    auto shape = [&](std::string name, float aspect, float notch = 0) {
        return LayoutShape{
            std::move(name), {std::round(height * aspect), height}, {notch * height / 720, 0, 0, 0}};
    };
    return {shape("4:3", 4.0f / 3), shape("16:9", 16.0f / 9), shape("19.5:9", 19.5f / 9),
            shape("21:9", 21.0f / 9), shape("19.5:9 with a notch", 19.5f / 9, 48)};
}

std::vector<LayoutShape> phoneLayoutShapes() {
    auto device = [](std::string name, float width, float height, float pixelRatio, bool phone) {
        const MinimumSizes least = phone ? MinimumSizes{44 * pixelRatio, 12 * pixelRatio} : MinimumSizes{};
        return LayoutShape{
            std::move(name), {std::round(width * pixelRatio), std::round(height * pixelRatio)}, {}, least};
    };
    return {device("an 844x390 phone at 3x", 844, 390, 3, true),
            device("a 915x412 phone at 2.625x", 915, 412, 2.625f, true),
            device("a 740x360 phone at 4x", 740, 360, 4, true),
            device("a 1180x820 tablet at 2x", 1180, 820, 2, false)};
}

std::vector<LayoutShape> everyLayoutShape() {
    std::vector<LayoutShape> shapes = standardLayoutShapes();
    for (LayoutShape& s : phoneLayoutShapes())
        shapes.push_back(std::move(s));
    return shapes;
}

std::vector<LayoutFault> checkLayout(World& world, const std::vector<LayoutShape>& shapes,
                                     const LayoutRules& rules) {
    std::vector<LayoutFault> faults;
    UiSystem* ui = world.system<UiSystem>();
    if (!ui) return faults;
    const Vec2 windowSize = ui->windowSize();
    const Insets safeArea = ui->safeArea();
    const MinimumSizes minimum = ui->minimumSizes();
    TextSizes sizes;
    auto atEveryShape = [&](const std::string& panel) {
        for (const LayoutShape& s : shapes) {
            ui->setWindowSize(s.windowSize);
            ui->setSafeArea(s.safeArea);
            ui->setMinimumSizes(s.minimum);
            Checker{rules, faults, panel, s.name}.check(world, *ui, sizes);
        }
    };
    atEveryShape("-");
    for (SceneObject* panel : panelsOf(world)) {
        // Shown with every hidden object above it, as the screen that opens it shows them; what
        // their activation changes is put back with the rest afterwards.
        std::vector<std::pair<SceneObject*, bool>> before;
        world.forEachObject([&](SceneObject& o) { before.emplace_back(&o, o.activeSelf()); });
        std::vector<SceneObject*> chain;
        for (SceneObject* o = panel; o; o = o->parent())
            chain.push_back(o);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->setActive(true);
        // A page opened hides the other pages beside it.
        for (SceneObject* o : chain) {
            if (rules.pageTag.empty() || o->tag != rules.pageTag || !o->parent()) continue;
            for (std::size_t i = 0; i < o->parent()->childCount(); ++i) {
                SceneObject* page = o->parent()->child(i);
                if (page != o && page->tag == rules.pageTag) page->setActive(false);
            }
        }
        atEveryShape(panel->path());
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& [o, active] : before)
                if (!active) o->setActive(false);
            for (auto& [o, active] : before)
                if (active) o->setActive(true);
        }
    }
    ui->setWindowSize(windowSize);
    ui->setSafeArea(safeArea);
    ui->setMinimumSizes(minimum);
    return faults;
}

std::vector<LayoutFault> widgetsOnNoCanvas(World& world) {
    std::vector<LayoutFault> faults;
    world.forEachObject([&](SceneObject& o) {
        if (canvasOf(o)) return;
        if (o.getComponent<Rect>() || o.getComponent<Image>() || o.getComponent<Text>() ||
            o.getComponent<Selectable>())
            faults.push_back({"-", "-", o.path() + " is a UI widget on no canvas"});
    });
    return faults;
}

bool checkSceneLayout(World& world, const std::string& scene, const std::vector<LayoutShape>& shapes,
                      std::vector<LayoutFault>& faults, std::string& error, const LayoutRules& rules) {
    if (!world.loadSceneNow(scene, error)) return false;
    faults = widgetsOnNoCanvas(world);
    for (int i = 0; i < kSettleFrames; ++i)
        world.runFrame(1.0 / 60);
    std::vector<LayoutFault> screens = checkLayout(world, shapes, rules);
    faults.insert(faults.end(), screens.begin(), screens.end());
    return true;
}

} // namespace engine
