// Button presses and slider values. Handlers run through bindings, so a press does exactly what
// the scene file wired, and the same code serves fingers, the mouse, keys and scenarios.
#include "engine/ui/controls.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

#include <cmath>

namespace engine {

// Counts the presses holding a widget and turns them into handler calls and slider values. Button
// and Slider share the base's m_holds, so several fingers or keys can hold one widget: a button
// runs onDown at the first and onUp at the last, and a slider follows drags only while the count
// is above zero. Slider changes pass through constrain before the handlers hear of them.
WidgetLook Selectable::look() const {
    if (!interactable) return WidgetLook::Disabled;
    return m_holds > 0 ? WidgetLook::Pressed : WidgetLook::Normal;
}

void Button::beginPress() {
    if (m_holds++ == 0) invokeAll(onDown);
}

void Button::endPress(bool over) {
    if (m_holds == 0) return;
    if (--m_holds == 0) invokeAll(onUp);
    // Tested after onUp, whose handlers may disable or destroy the button. It does not wait for
    // the last hold: with two fingers down, each one lifted over the button clicks.
    if (over && interactable && isActiveAndEnabled() && !destroyRequested()) invokeAll(onClick);
}

void Button::describe(TypeBuilder<Button>& t) {
    t.property<bool>("enabled", &Button::enabled, &Button::setEnabled)
        .field("interactable", &Button::interactable)
        .field("focusFirst", &Button::focusFirst)
        .field("onClick", &Button::onClick)
        .field("onDown", &Button::onDown)
        .field("onUp", &Button::onUp)
        .field("key", &Button::key)
        .field("controllerButton", &Button::controllerButton);
}

void PointerArea::describe(TypeBuilder<PointerArea>& t) {
    t.property<bool>("enabled", &PointerArea::enabled, &PointerArea::setEnabled)
        .field("interactable", &PointerArea::interactable);
}

float Slider::constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // A range such as 0.2 to 0.8 holds no whole number, so the value stays unrounded. Otherwise
    // the second clamp matters: in 0 to 2.6, 2.6 rounds to 3 and comes back to 2.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi))
        v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

void Slider::onCreate() {
    value = constrain(value);
}

void Slider::setValue(float v) {
    // NaN passes through the clamp and compares unequal to everything, so it would be stored and
    // the handlers run.
    if (std::isnan(v)) return;
    v = constrain(v);
    if (v == value) return;
    value = v;
    invokeAll(onValueChanged, Arg(value));
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    setValue(lerp(minValue, maxValue, clamp01(t)));
}

void Slider::beginDrag(Vec2 canvasPos) {
    // The hold must be counted first, since drag ignores a slider that nobody holds.
    ++m_holds;
    drag(canvasPos);
}

void Slider::drag(Vec2 canvasPos) {
    if (m_holds == 0 || !interactable) return;
    ScreenRect r = screenRectOf(object());
    if (!(r.width > 0)) return;
    // A pointer at 300 on a rect starting at 200 and 400 wide gives 0.25; past either end the
    // value stops at that end.
    setNormalizedValue((canvasPos.x - r.x) / r.width);
}

void Slider::endDrag() {
    if (m_holds > 0) --m_holds;
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.property<bool>("enabled", &Slider::enabled, &Slider::setEnabled)
        .field("interactable", &Slider::interactable)
        .field("focusFirst", &Slider::focusFirst)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value)
        .field("onValueChanged", &Slider::onValueChanged);
}

} // namespace engine
