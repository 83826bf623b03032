// Routing of pointers and keys to widgets, and the UI's type registration. The draw order is
// rebuilt from the hierarchy on each event rather than cached: events are few, and a cache would
// have to follow every activation, re-parenting and sort-order change.
#include "engine/ui/ui_system.h"

#include "engine/core/format.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/graphics.h"
#include "engine/ui/texture_view.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// Turns pointer, key and script events into presses on widgets. drawList flattens the canvases
// back to front, hitTest searches that list from its end, and canvasDown, canvasMove and canvasUp
// share a map from pointer id to the widget it holds. A key down presses the matching buttons
// until its key up, or is parked and retried by onInput while no button answers to it. The script
// helpers check their target first; tap, press and release then use the same down and up path as a
// finger, while slide sets the value directly.
constexpr int kTapPointer = -1;

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Adds the object before its children, so children lie on top of their parent. A skipped child
// takes its whole subtree out of the list.
void collect(SceneObject& object, const LayoutFrame& frame, Canvas* canvas, std::vector<UiElement>& out) {
    out.push_back({&object, canvas, frame.screenRect()});
    for (const auto& child : object.children()) {
        SceneObject& c = *child;
        // A nested canvas is drawn as its own group, in its own sort order.
        if (!c.activeSelf() || c.destroyRequested() || c.getComponent<Canvas>()) continue;
        collect(c, frame.child(c), canvas, out);
    }
}

// Does not look at interactable: a greyed-out widget is still found, so it swallows the touch
// instead of letting it through to what lies behind.
Selectable* enabledSelectable(const SceneObject& o) {
    for (Selectable* s : o.getComponents<Selectable>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

bool takesTouches(const SceneObject& o) {
    for (const auto& c : o.components()) {
        // A disabled component or one about to be destroyed does not count, but another component
        // on the same object still can.
        if (!c->isActiveAndEnabled() || c->destroyRequested()) continue;
        if (dynamic_cast<const Selectable*>(c.get())) return true;
        if (auto* i = dynamic_cast<const Image*>(c.get()); i && i->raycastTarget) return true;
        if (auto* t = dynamic_cast<const Text*>(c.get()); t && t->raycastTarget) return true;
    }
    return false;
}

} // namespace

CanvasFit screenFitOf(const World& world) {
    if (const UiSystem* ui = world.system<UiSystem>()) return ui->fit();
    // A world without a UiSystem gets a default CanvasFit.
    return {};
}

std::vector<UiElement> UiSystem::drawList() const {
    std::vector<Canvas*> canvases = screenCanvases(*m_world);
    // The sort must be stable to keep ties in the order screenCanvases gave: A(1), B(0), C(1)
    // becomes B, A, C.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (Canvas* c : canvases)
        collect(c->object(), LayoutFrame::root(*c), c, out);
    return out;
}

UiHit UiSystem::hitTest(Vec2 canvasPos) const {
    return hitTest(drawList(), canvasPos);
}

// Walks from the top down and stops at the first object that contains the point and takes touches.
// If no widget is found on it or above it, the hit has a null widget and nothing further back is
// tried.
UiHit UiSystem::hitTest(const std::vector<UiElement>& list, Vec2 canvasPos) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->rect.contains(canvasPos) || !takesTouches(*it->object)) continue;
        UiHit hit{it->object, nullptr};
        // Touches on a button's caption or icon belong to the button.
        for (SceneObject* o = it->object; o; o = o->parent()) {
            if ((hit.widget = enabledSelectable(*o))) break;
            // The climb includes the canvas object but goes no higher, so a widget outside the
            // canvas cannot claim the touch.
            if (o == &it->canvas->object()) break;
        }
        return hit;
    }
    return {};
}

void UiSystem::canvasDown(int id, Vec2 p, const PointerPress& press) {
    // A down without its up (a lost touch) ends the old press first, so nothing stays held.
    if (m_pointers.count(id) || m_sliders.count(id)) canvasUp(id, p, press);
    // Looked up after the old press has ended, since ending it can change what is on screen.
    Selectable* w = hitTest(p).widget;
    m_focusShown = false; // the player is touching; the arrows pick up from what was touched
    // Nothing is recorded for a miss or a widget that is not interactable, so later moves and the
    // up for this id do nothing.
    if (!w || !w->interactable) return;
    // Pointer areas do not take the focus; it stays where it was.
    if (!dynamic_cast<PointerArea*>(w)) m_focus = w;
    m_pointers[id] = w;
    if (auto* b = dynamic_cast<Button*>(w)) {
        // Despite its name, m_sliders holds pointers that went down on a held Button and may slide
        // to another one. A pointer dragging a Slider widget is not put in it.
        if (b->heldControl()) m_sliders.insert(id);
        b->beginPress();
    } else if (auto* s = dynamic_cast<Slider*>(w)) {
        s->beginDrag(p);
    } else if (auto* a = dynamic_cast<PointerArea*>(w)) {
        a->onPointerDown(press);
    }
}

void UiSystem::canvasMove(int id, Vec2 p) {
    // Checked before m_pointers because a sliding thumb has no entry there while it is off every
    // held control.
    if (m_sliders.count(id)) {
        slideHeld(id, p);
        return;
    }
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) return;
    if (auto* s = dynamic_cast<Slider*>(it->second.get())) s->drag(p);
}

void UiSystem::slideHeld(int id, Vec2 p) {
    // A thumb slid from one held control onto its neighbour switches to it; off every button it
    // lets go, and it takes a held control again when it slides back onto one.
    auto* under = dynamic_cast<Button*>(hitTest(p).widget);
    // Ordinary buttons and disabled controls count as empty space here, so a slide never presses
    // them.
    if (under && !(under->interactable && under->heldControl())) under = nullptr;
    auto it = m_pointers.find(id);
    Button* held = it == m_pointers.end() ? nullptr : dynamic_cast<Button*>(it->second.get());
    // Also covers both being null, a thumb still moving over empty space.
    if (under == held) return;
    if (it != m_pointers.end()) m_pointers.erase(it);
    // The old control is let go before the new one is pressed, so one thumb never holds two.
    // Sliding from A over a gap to B ends A with false at the gap and begins B on arrival; the id
    // stays in m_sliders throughout.
    if (held) held->endPress(false);
    if (!under) return;
    m_pointers[id] = under;
    under->beginPress();
}

void UiSystem::canvasUp(int id, Vec2 p, const PointerPress& press) {
    // Done before the early return, because a thumb lifted over empty space has no m_pointers
    // entry but must still be forgotten.
    m_sliders.erase(id);
    auto it = m_pointers.find(id);
    if (it == m_pointers.end()) return;
    // Null if the widget has gone since the down. The casts below then all give null and no
    // handler runs.
    Selectable* w = it->second.get();
    m_pointers.erase(it);
    if (auto* b = dynamic_cast<Button*>(w)) {
        // The argument says whether the pointer lifted with this button still on top beneath it;
        // dragging off or covering the button makes it false.
        b->endPress(hitTest(p).widget == b);
    } else if (auto* s = dynamic_cast<Slider*>(w)) {
        s->endDrag();
    } else if (auto* a = dynamic_cast<PointerArea*>(w)) {
        a->onPointerUp(press);
    }
}

// Expects k in lower case, as the button's own key is lowered before comparing. The controller
// flag picks which of a button's two bindings is compared, and several buttons may share a key.
std::vector<Button*> UiSystem::keyButtons(const std::string& k, bool controller) const {
    std::vector<Button*> found;
    m_world->forEachObject(
        [&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (Button* b : o.getComponents<Button>())
                if (b->isActiveAndEnabled() && b->interactable &&
                    lower(controller ? b->controllerButton : b->key) == k)
                    found.push_back(b);
        },
        false);
    // The draw list is built only if some button matched, and once for all of them.
    if (!found.empty()) {
        // A panel on top takes the key as it would take a touch: the back key closes the top panel only.
        const std::vector<UiElement> list = drawList();
        std::erase_if(found, [&](Button* b) { return !reachable(*b, list); });
    }
    return found;
}

void UiSystem::holdKey(const std::string& k, bool controller, const std::vector<Button*>& buttons) {
    // All holds are recorded before the first press begins, so whatever a press sets off already
    // sees the key as down.
    for (Button* b : buttons)
        m_keyHolds.push_back({k, controller, Ref<Button>(b)});
    for (Button* b : buttons)
        b->beginPress();
}

void UiSystem::buttonKeyDown(std::string_view key, bool controller) {
    std::string k = lower(key);
    // An empty key would match every button that has no key set.
    if (k.empty()) return;
    for (const KeyHold& h : m_keyHolds)
        if (h.key == k && h.controller == controller) return; // auto-repeat of a key already down
    // A parked key repeats too. Returning here means a held arrow key reaches focusKeyDown once,
    // not on each repeat.
    for (const KeyHold& h : m_waitingKeys)
        if (h.key == k && h.controller == controller) return;
    std::vector<Button*> found = keyButtons(k, controller);
    if (found.empty()) {
        // Still held when a button with this key comes up (the pedals shown as the ride starts),
        // it presses that button then.
        m_waitingKeys.push_back({k, controller, {}});
        focusKeyDown(k, controller);
        return;
    }
    holdKey(k, controller, found);
}

// Retries the parked keys. One that now finds buttons moves from m_waitingKeys to m_keyHolds, so
// its key up will release them.
void UiSystem::onInput(World&) {
    if (m_waitingKeys.empty()) return;
    std::erase_if(m_waitingKeys, [&](const KeyHold& h) {
        std::vector<Button*> found = keyButtons(h.key, h.controller);
        if (found.empty()) return false;
        holdKey(h.key, h.controller, found);
        return true;
    });
}

void UiSystem::buttonKeyUp(std::string_view key, bool controller) {
    std::string k = lower(key);
    // A key let go while waiting is forgotten, or a button appearing later would be pressed by a
    // key that is no longer down.
    std::erase_if(m_waitingKeys, [&](const KeyHold& h) { return h.key == k && h.controller == controller; });
    // Gathered first and released afterwards, so m_keyHolds is not being edited while the buttons
    // end their presses.
    std::vector<Ref<Button>> released;
    std::erase_if(m_keyHolds, [&](const KeyHold& h) {
        if (h.key != k || h.controller != controller) return false;
        released.push_back(h.button);
        return true;
    });
    // Buttons that have gone are skipped. A key has no position to drag away, so the release
    // always counts as being on the button.
    for (const Ref<Button>& r : released)
        if (Button* b = r.get()) b->endPress(true);
}

// Goes from the basic causes to the positional ones, so the error names the first thing to put
// right. A null widget is accepted and reported, which lets callers pass getComponent's result
// unchecked.
bool UiSystem::checkTarget(SceneObject& object, Selectable* widget, const char* what, std::string& error,
                           Vec2& centre) const {
    std::string path = object.path();
    if (!widget) {
        error = path + " has no " + what;
    } else if (!object.activeInHierarchy()) {
        error = path + " is not active";
    } else if (!widget->enabled()) {
        error = path + "'s " + what + " is disabled";
    } else if (!widget->interactable) {
        error = path + " is not interactable";
    } else {
        std::vector<UiElement> list = drawList();
        auto el =
            std::find_if(list.begin(), list.end(), [&](const UiElement& e) { return e.object == &object; });
        // The object passed its own checks but is not drawn, for example because its canvas is
        // disabled.
        if (el == list.end()) {
            error = path + " is not on an enabled screen canvas";
            return false;
        }
        centre = el->rect.center();
        ScreenRect screen = fit().screen();
        if (el->rect.empty()) {
            error = path + " has an empty rect";
        } else if (!screen.contains(centre)) {
            error = path + " is off screen (its centre is at " + format::defaultFloat(centre.x) + ", " +
                    format::defaultFloat(centre.y) + ")";
        } else {
            UiHit hit = hitTest(centre);
            // Compares widgets, not objects: a touchable caption on the button is the top object,
            // yet its touch climbs to the button and passes.
            if (hit.widget == widget) return true;
            // Names the covering widget if there is one, otherwise the plain image or text that
            // blocks the touch.
            SceneObject* top = hit.widget ? &hit.widget->object() : hit.object;
            error = path + " is covered by " + (top ? top->path() : std::string("nothing"));
        }
    }
    return false;
}

bool UiSystem::tap(SceneObject& button, std::string& error) {
    Vec2 centre;
    if (!checkTarget(button, button.getComponent<Button>(), "Button", error, centre)) return false;
    // One fixed id is enough because down and up happen within this call. If the down hides the
    // button, the hit test in canvasUp misses it and the press ends with false.
    canvasDown(kTapPointer, centre, scriptPress(centre));
    canvasUp(kTapPointer, centre, scriptPress(centre));
    return true;
}

bool UiSystem::press(SceneObject& button, std::string& error) {
    Button* b = button.getComponent<Button>();
    // Holds whose button has gone are dropped first, so they do not pile up or get mistaken for a
    // hold on an object without a Button.
    std::erase_if(m_scriptHolds, [](const auto& h) { return !h.first; });
    for (const auto& h : m_scriptHolds)
        if (h.first == b) {
            error = button.path() + " is already held down";
            return false;
        }
    Vec2 centre;
    if (!checkTarget(button, b, "Button", error, centre)) return false;
    // Ids count down from -2, so the first press gets -2 and the next -3. That keeps them apart
    // from each other, from tap's -1 and from the mouse's 0, and several buttons can be held at
    // once.
    int id = m_nextScriptPointer--;
    m_scriptHolds.emplace_back(b, id);
    canvasDown(id, centre, scriptPress(centre));
    return true;
}

// Skips checkTarget on purpose of the hold itself: a button hidden or disabled since press() must
// still be let go.
bool UiSystem::release(SceneObject& button, std::string& error) {
    Button* b = button.getComponent<Button>();
    auto it = std::find_if(m_scriptHolds.begin(), m_scriptHolds.end(),
                           [&](const auto& h) { return b && h.first == b; });
    if (it == m_scriptHolds.end()) {
        error = button.path() + " is not held down (no down before this up)";
        return false;
    }
    // Copied out because erasing the entry invalidates the iterator.
    int id = it->second;
    m_scriptHolds.erase(it);
    const Vec2 centre = screenRectOf(button).center();
    canvasUp(id, centre, scriptPress(centre));
    return true;
}

bool UiSystem::slide(SceneObject& slider, float value, std::string& error) {
    Slider* s = slider.getComponent<Slider>();
    Vec2 centre;
    if (!checkTarget(slider, s, "Slider", error, centre)) return false;
    // Set exactly rather than through a pointer position, so `slide X 0.25` reads back 0.25.
    s->setValue(value);
    return true;
}

bool UiSystem::pressPoint(SceneObject& object, Vec2& windowPos, std::string& error) const {
    Vec2 centre;
    if (!checkTarget(object, object.getComponent<Selectable>(), "widget", error, centre)) return false;
    // Converted back to window pixels, the space pointerDown and pointerMove take.
    windowPos = fit().toWindow(centre);
    return true;
}

void registerUiTypes() {
    registerCoreTypes();
    registerComponent<Canvas>("Canvas");
    registerComponent<Rect>("Rect");
    registerComponent<Text>("Text");
    registerComponent<Image>("Image");
    registerComponent<TextureView>("TextureView");
    registerComponent<Button>("Button");
    registerComponent<Slider>("Slider");
    registerComponent<PointerArea>("PointerArea");
    // The lookup keeps a repeated call from registering the sprite kind twice.
    if (!AssetCatalogue::kind(Sprite::kAssetType))
        AssetCatalogue::registerKind(Sprite::kAssetType, loadSprite);
}

} // namespace engine
