// The widgets that take presses: buttons (taps, held pedals, keyboard keys) and sliders. The UI
// system decides which widget a pointer hits; these classes hold what a press does.
#pragma once

#include "engine/core/binding.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry_fwd.h"

#include <string>
#include <vector>

namespace engine {

/// How a widget should look; the renderer tints by it.
enum class WidgetLook { Normal, Pressed, Disabled };

/// Base of buttons and sliders: what pointer routing delivers presses to.
class Selectable : public Component {
public:
    bool interactable = true;
    /// Where the keyboard focus starts when it comes to a screen this widget is on.
    bool focusFirst = false;

    WidgetLook look() const;
    /// True while a finger, the mouse or a key holds the widget down.
    bool held() const { return m_holds > 0; }

protected:
    int m_holds = 0;
};

/// A button. A click is a press and a release over the same button while it is interactable.
/// onDown runs when the first press begins and onUp when the last one ends, wherever the pointer
/// was let go, so a held pedal never sticks. Pressing its `key` acts exactly like touching it.
class Button : public Selectable {
public:
    std::vector<Binding> onClick;
    std::vector<Binding> onDown;
    std::vector<Binding> onUp;
    /// Keyboard key that presses the button ("space", "left", "w"), empty for none.
    std::string key;
    /// Game-controller button that presses it, empty for none.
    std::string controllerButton;

    /// A press begins (the UI system calls this for a pointer or key that lands on the button).
    void beginPress();
    /// A press ends; `over` says it was released over the button, which makes it a click.
    void endPress(bool over);
    /// A button worked by holding it (a pedal, a steering arrow: it has onDown or onUp), which a
    /// finger may slide onto and off.
    bool heldControl() const { return !onDown.empty() || !onUp.empty(); }

    static void describe(TypeBuilder<Button>& t);
};

/// What a pointer area hears of a press.
struct PointerPress {
    /// -1 for the mouse (and scripted taps); for a finger, its place among the fingers down when
    /// it landed, which is the index the input's touch list knows it by.
    int pointerId = -1;
    Vec2 position; ///< window pixels, y growing downwards
};

/// An area of the screen that reports the presses landing on its rect and their release (wherever
/// the pointer is let go): the base of touch pads for cameras and sticks. It takes no keyboard
/// focus and does nothing by itself; subclasses override the two calls.
class PointerArea : public Selectable {
public:
    virtual void onPointerDown(const PointerPress& press) { (void)press; }
    virtual void onPointerUp(const PointerPress& press) { (void)press; }

    static void describe(TypeBuilder<PointerArea>& t);
};

/// A horizontal slider from minValue (left) to maxValue (right).
class Slider : public Selectable {
public:
    float value = 0;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    /// Run with the new value as their argument (when a binding authors none) after each change.
    std::vector<Binding> onValueChanged;

    /// Clamps (and rounds, for whole numbers) and runs the change handlers if the value changed.
    void setValue(float v);
    /// The value as 0..1 of the range (what the renderer fills).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    /// The value follows the pointer's x across the slider's rect while it is held.
    void beginDrag(Vec2 canvasPos);
    void drag(Vec2 canvasPos);
    void endDrag();

    /// An authored value outside the range is brought into it quietly.
    void onCreate() override;

    static void describe(TypeBuilder<Slider>& t);

private:
    float constrain(float v) const;
};

} // namespace engine
