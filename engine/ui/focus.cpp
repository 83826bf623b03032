// Keyboard and controller focus: the arrow keys (a controller's d-pad arrives as the same keys) move
// a highlight between the widgets a touch could reach, and Return, Space or "pad_a" press the one
// highlighted. Only keys that no reachable button carries get here, so a screen that binds the arrows
// to its own buttons (the ride's pedals) keeps them.
#include "engine/ui/ui_system.h"

#include "engine/core/object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

bool isActivation(const std::string& key, bool controller) {
    return controller ? key == "pad_a" : key == "return" || key == "keypad enter" || key == "space";
}

// Screen directions (y grows downwards), or zero for a key that does not move the focus.
Vec2 directionOf(const std::string& key) {
    if (key == "left") return {-1, 0};
    if (key == "right") return {1, 0};
    if (key == "up") return {0, -1};
    if (key == "down") return {0, 1};
    return {};
}

bool focusableWidget(const Selectable* w) {
    // A touch pad has nothing a key could press.
    return w && w->isActiveAndEnabled() && w->interactable && !dynamic_cast<const PointerArea*>(w);
}

} // namespace

bool UiSystem::reachable(const Selectable& widget, const std::vector<UiElement>& list) {
    // A key-only button has no area of its own: it is reached where the widget it sits on is.
    const SceneObject* place = &widget.object();
    for (; place; place = place->parent()) {
        auto e =
            std::find_if(list.begin(), list.end(), [&](const UiElement& x) { return x.object == place; });
        if (e == list.end()) return place == &widget.object(); // not on a screen canvas: nothing covers it
        if (e->rect.empty()) continue;
        const Selectable* hit = hitTest(list, e->rect.center()).widget;
        if (hit == &widget) return true;
        for (const SceneObject* o = &widget.object(); hit && o; o = o->parent())
            if (o == &hit->object()) return true;
        return false;
    }
    return false;
}

Selectable* UiSystem::focused(const std::vector<UiElement>& list) const {
    Selectable* w = m_focus.get();
    if (!focusableWidget(w)) return nullptr;
    for (const UiElement& e : list)
        if (e.object == &w->object()) return reachable(*w, list) ? w : nullptr;
    return nullptr; // focus lives on the screen canvases only
}

bool UiSystem::focusKeyDown(const std::string& key, bool controller) {
    if (isActivation(key, controller)) {
        Selectable* w = focused();
        if (!w || !m_focusShown) {
            // Nothing focused on this screen yet (or the player was touching): show the focus first.
            moveFocus({});
            return focused() != nullptr;
        }
        if (auto* b = dynamic_cast<Button*>(w)) {
            m_keyHolds.push_back({key, controller, Ref<Button>(b)});
            b->beginPress();
        }
        return true;
    }
    const Vec2 direction = controller ? Vec2{} : directionOf(key);
    if (direction.x == 0 && direction.y == 0) return false;
    // Left and right step a focused slider through a tenth of its range (one for whole numbers).
    if (auto* s = dynamic_cast<Slider*>(focused()); s && m_focusShown && direction.x != 0) {
        const float step = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) / 10;
        s->setValue(s->value + direction.x * step);
        return true;
    }
    moveFocus(direction);
    return true;
}

void UiSystem::moveFocus(Vec2 direction) {
    const std::vector<UiElement> list = drawList();
    struct Candidate {
        Selectable* widget;
        Vec2 centre;
    };
    std::vector<Candidate> candidates;
    for (const UiElement& e : list) {
        if (e.rect.empty()) continue;
        for (Selectable* s : e.object->getComponents<Selectable>())
            if (focusableWidget(s) && hitTest(list, e.rect.center()).widget == s)
                candidates.push_back({s, e.rect.center()});
    }
    if (candidates.empty()) return;

    Selectable* current = focused(list);
    const bool wasShown = m_focusShown;
    m_focusShown = true;
    if (current && (!wasShown || (direction.x == 0 && direction.y == 0))) return; // only show it
    const Candidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    if (!current) {
        // No focus yet: the widget the screen marks to start on, else the first in reading order.
        for (const Candidate& c : candidates) {
            const float score = (c.widget->focusFirst ? 0.0f : 1e7f) + c.centre.y * 4 + c.centre.x;
            if (score < bestScore) bestScore = score, best = &c;
        }
    } else {
        Vec2 from;
        for (const Candidate& c : candidates)
            if (c.widget == current) from = c.centre;
        // The nearest widget ahead, within about 60 degrees of the arrow, preferring one in line
        // with the focus over one off to the side.
        for (const Candidate& c : candidates) {
            if (c.widget == current) continue;
            const Vec2 d = c.centre - from;
            const float ahead = d.x * direction.x + d.y * direction.y;
            const float aside = std::fabs(d.x * direction.y - d.y * direction.x);
            if (ahead < 1 || aside > 2 * ahead) continue;
            const float score = ahead + 2 * aside;
            if (score < bestScore) bestScore = score, best = &c;
        }
    }
    if (best) m_focus = best->widget;
}

} // namespace engine
