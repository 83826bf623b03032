// Input state of the current frame: keys, axes, pointers and touches. The platform back-end
// (SDL window or the headless runner) fills it at step (2); components and the UI read it.
#pragma once

#include "engine/core/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

/// One pointer event in window pixels; id 0 is the mouse, touches use their finger id + 1.
struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind;
    int id = 0;
    Vec2 position;
    /// Filled by Input: the touch's place among the fingers down (the order they came down), -1
    /// for the mouse.
    int touchIndex = -1;
};

/// A finger on the screen, in window pixels.
struct Touch {
    int id = 0; ///< the pointer id of its events
    Vec2 position;
};

class Input {
public:
    static Input& get();

    // ---- read by components ----
    /// Keys by lower-case name: "a", "space", "left", "right", "up", "down", "escape", "return".
    bool key(std::string_view name) const { return m_held.count(std::string(name)) != 0; }
    bool keyDown(std::string_view name) const { return m_down.count(std::string(name)) != 0; }
    bool keyUp(std::string_view name) const { return m_up.count(std::string(name)) != 0; }
    /// "Horizontal", "Vertical" (keys, -1..1), "Mouse X", "Mouse Y" (pointer motion this frame in
    /// units of 1/20 of the window height), "Mouse ScrollWheel".
    float axis(std::string_view name) const;
    /// The mouse button or any finger is down.
    bool pointerHeld() const { return m_mouseHeld || !m_touches.empty(); }
    /// Where the mouse, or the finger that moved last, is.
    Vec2 pointerPosition() const { return m_pointerPosition; }
    /// Fingers down now (the mouse is not one), in the order they came down: a finger lifted
    /// moves the later ones up one place.
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    /// The finger at `index` (0 ≤ index < touchCount()).
    const Touch& touch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    const std::vector<PointerEvent>& pointerEvents() const { return m_events; }
    const std::unordered_set<std::string>& keysDown() const { return m_down; }
    const std::unordered_set<std::string>& keysUp() const { return m_up; }

    /// Window size in pixels, for mapping pointers onto the UI's reference canvas.
    Vec2 windowSize() const { return m_windowSize; }
    /// How far the device is turned as a steering wheel turns, in degrees (right positive), while
    /// its orientation sensor reports; empty on a device without one.
    std::optional<float> tilt() const { return m_tilt; }

    // ---- written by the platform ----
    void beginFrame(); ///< clears per-frame edges and events
    void setKey(std::string_view name, bool held);
    /// Records the event (with its touchIndex filled in) for this frame.
    void pointer(PointerEvent e);
    void addScroll(float amount) { m_scroll += amount; }
    void setWindowSize(Vec2 size) { m_windowSize = size; }
    void setTilt(std::optional<float> degrees) { m_tilt = degrees; }
    void reset();

private:
    std::unordered_set<std::string> m_held, m_down, m_up;
    int touchIndexOf(int id) const;

    bool m_mouseHeld = false;
    std::vector<Touch> m_touches;
    std::vector<PointerEvent> m_events;
    Vec2 m_pointerPosition;
    Vec2 m_pointerMotion;
    float m_scroll = 0;
    Vec2 m_windowSize{1280, 720};
    std::optional<float> m_tilt;
};

} // namespace engine
