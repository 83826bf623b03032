// Pointer, touch and key routing for the UI. The input step of the frame hands this system the
// frame's pointer events and key edges; it finds the widget on top under each pointer and runs
// its handlers, one tracked press per finger so two pedals can be held at once. Keys press the
// buttons that carry them; keys no visible button carries move a focus between the widgets on
// screen (arrows, a controller's d-pad) and press the focused one (Return, Space, "pad_a").
#pragma once

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

/// One object of a screen-space canvas in draw order.
struct UiElement {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    ScreenRect rect; ///< reference pixels
};

/// What a pointer lands on: the top-most object that takes touches, and the widget that gets
/// them (it or its nearest ancestor with a button or slider), which may be null or not
/// interactable, in which case the touch is swallowed.
struct UiHit {
    SceneObject* object = nullptr;
    Selectable* widget = nullptr;
};

class UiSystem : public WorldSystem {
public:
    explicit UiSystem(World& world) : m_world(&world) {}

    /// The window size in pixels that pointer positions are measured in (1280×720 until told).
    void setWindowSize(Vec2 size) { m_windowSize = size; }
    Vec2 windowSize() const { return m_windowSize; }
    /// Insets in window pixels that widgets keep clear of (a notch, rounded corners).
    void setSafeArea(Insets pixels) { m_safeArea = pixels; }
    Insets safeArea() const { return m_safeArea; }
    /// The smallest touch target and text on this screen, in window pixels (a phone's thumb and
    /// eye; zero on a desktop window or a tablet: as authored).
    void setMinimumSizes(MinimumSizes pixels) { m_minimum = pixels; }
    MinimumSizes minimumSizes() const { return m_minimum; }
    CanvasFit fit() const { return CanvasFit::forWindow(m_windowSize, m_safeArea, m_minimum); }

    // ---- routing: positions in window pixels; id 0 is the mouse, fingers have their own ids ----
    /// `touchIndex` is the finger's place among the fingers down (-1 the mouse), which pointer
    /// areas hear as the press's pointer id.
    void pointerDown(int id, Vec2 windowPos, int touchIndex = -1) {
        canvasDown(id, fit().toCanvas(windowPos), {touchIndex, windowPos});
    }
    void pointerMove(int id, Vec2 windowPos) { canvasMove(id, fit().toCanvas(windowPos)); }
    void pointerUp(int id, Vec2 windowPos, int touchIndex = -1) {
        canvasUp(id, fit().toCanvas(windowPos), {touchIndex, windowPos});
    }
    /// A key went down / up (key names as the platform gives them, any case; controller buttons
    /// are named "pad_a", "pad_b", ...): the reachable buttons carrying that key are pressed, as a
    /// touch at their centre would press them. A key no such button carries works the focus.
    void keyDown(std::string_view key) { buttonKeyDown(key, isControllerButton(key)); }
    void keyUp(std::string_view key) { buttonKeyUp(key, isControllerButton(key)); }

    // ---- keyboard and controller focus ----
    /// The widget the arrow keys moved to, while it can still be reached (else null).
    Selectable* focused() const { return focused(drawList()); }
    /// The same on a draw list already built (the painter's).
    Selectable* focused(const std::vector<UiElement>& list) const;
    /// Whether to draw the focus: a pointer press hides it until the next arrow key.
    bool focusShown() const { return m_focusShown && focused(); }
    bool focusShown(const std::vector<UiElement>& list) const { return m_focusShown && focused(list); }

    /// Every object of the enabled screen-space canvases, back to front: canvases by sortOrder
    /// (ties in hierarchy order), then depth-first with later siblings on top.
    std::vector<UiElement> drawList() const;
    /// The top-most object under a point in reference pixels that takes touches: one with an
    /// enabled button or slider, or a raycast-target image or text.
    UiHit hitTest(Vec2 canvasPos) const;
    /// The same on a draw list already built.
    static UiHit hitTest(const std::vector<UiElement>& list, Vec2 canvasPos);

    // ---- scenario helpers; each returns false with `error` naming what is wrong ----
    /// Pointer down and up at the centre of the button, through the normal routing. The button
    /// must be active, on an enabled canvas, interactable and not covered by another widget.
    bool tap(SceneObject& button, std::string& error);
    /// Pointer down only (held pedals), checked as tap is.
    bool press(SceneObject& button, std::string& error);
    /// Lets go of a button held by press(); its onUp runs even if it was hidden meanwhile.
    bool release(SceneObject& button, std::string& error);
    /// Moves a slider to `value` (clamped) as a drag would; its change handlers run if it changed.
    bool slide(SceneObject& slider, float value, std::string& error);
    /// Where, in window pixels, a finger would land on the widget (button, slider or pointer
    /// area) of `object`, checked as tap checks a button: the start of a scripted drag.
    bool pressPoint(SceneObject& object, Vec2& windowPos, std::string& error) const;

private:
    struct KeyHold {
        std::string key;
        bool controller = false;
        Ref<Button> button;
    };

    void canvasDown(int id, Vec2 p, const PointerPress& press);
    void canvasMove(int id, Vec2 p);
    void slideHeld(int id, Vec2 p);
    void canvasUp(int id, Vec2 p, const PointerPress& press);
    /// A scripted press at a canvas point, heard by pointer areas as the mouse.
    PointerPress scriptPress(Vec2 canvasPos) const { return {-1, fit().toWindow(canvasPos)}; }
    static bool isControllerButton(std::string_view key) { return key.rfind("pad_", 0) == 0; }
    void buttonKeyDown(std::string_view key, bool controller);
    void buttonKeyUp(std::string_view key, bool controller);
    /// A touch at the centre of `widget`'s rect would reach it (widgets outside the screen
    /// canvases count as reachable: nothing covers them).
    static bool reachable(const Selectable& widget, const std::vector<UiElement>& list);
    /// Arrow keys move the focus (or step a focused slider), activation keys press the focused
    /// button; false for any other key.
    bool focusKeyDown(const std::string& key, bool controller);
    void moveFocus(Vec2 direction);
    /// Checks a scenario target; on success `centre` is where to touch it.
    bool checkTarget(SceneObject& object, Selectable* widget, const char* what, std::string& error,
                     Vec2& centre) const;

    World* m_world;
    Vec2 m_windowSize = kReferenceCanvasSize;
    Insets m_safeArea;
    MinimumSizes m_minimum;
    std::unordered_map<int, Ref<Selectable>> m_pointers;
    /// Pointers that came down on a held control: until they lift, they hold whichever held
    /// control they are over (none while over no such button).
    std::unordered_set<int> m_sliders;
    std::vector<KeyHold> m_keyHolds;
    std::vector<std::pair<Ref<Button>, int>> m_scriptHolds;
    int m_nextScriptPointer = -2;
    Ref<Selectable> m_focus;
    bool m_focusShown = false;
};

/// Registers the UI component types and the "sprite" asset kind (idempotent).
void registerUiTypes();

} // namespace engine
