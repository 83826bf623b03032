// Input bookkeeping shared by every platform back-end.
#include "engine/platform/input.h"

namespace engine {

Input& Input::get() {
    static Input in;
    return in;
}

// Keys that pull opposite ways cancel, and right with d adds up to 2 and is clamped to 1. An
// unknown name gives 0.
float Input::axis(std::string_view name) const {
    auto held = [this](const char* k) { return m_held.count(k) ? 1.0f : 0.0f; };
    if (name == "Horizontal")
        return std::clamp(held("right") + held("d") - held("left") - held("a"), -1.0f, 1.0f);
    if (name == "Vertical") return std::clamp(held("up") + held("w") - held("down") - held("s"), -1.0f, 1.0f);
    // In a window 720 pixels high a unit is 36 pixels, so a motion of 72 reads as 2. The same 36
    // stands in while the height is 0, which would divide by zero.
    float unit = m_windowSize.y > 0 ? m_windowSize.y / 20.0f : 36.0f;
    if (name == "Mouse X") return m_pointerMotion.x / unit;
    if (name == "Mouse Y") return -m_pointerMotion.y / unit;
    if (name == "Mouse ScrollWheel") return m_scroll;
    return 0;
}

// Held keys, the mouse button and the fingers down stay as they are; they end with their own
// release.
void Input::beginFrame() {
    m_down.clear();
    m_up.clear();
    m_events.clear();
    m_pointerMotion = {};
    m_scroll = 0;
}

void Input::setKey(std::string_view name, bool held) {
    std::string k(name);
    if (held) {
        // insert reports whether the key was new, so a repeated press of a held key makes no
        // second down edge.
        if (m_held.insert(k).second) m_down.insert(k);
    } else if (m_held.erase(k)) {
        m_up.insert(k);
    }
}

int Input::touchIndexOf(int id) const {
    for (std::size_t i = 0; i < m_touches.size(); ++i)
        if (m_touches[i].id == id) return static_cast<int>(i);
    return -1;
}

void Input::pointer(PointerEvent e) {
    using Kind = PointerEvent::Kind;
    const bool mouse = e.id == 0;
    int index = mouse ? -1 : touchIndexOf(e.id);
    // A finger that is not down only hovers (or lost its down): it moves nothing.
    const bool tracked = mouse || index >= 0 || e.kind == Kind::Down;
    if (tracked) {
        // A finger landing somewhere else is no motion: the axes would jump across the screen.
        if (e.kind != Kind::Down) m_pointerMotion = m_pointerMotion + (e.position - m_pointerPosition);
        m_pointerPosition = e.position;
    }
    if (mouse) {
        if (e.kind != Kind::Move) m_mouseHeld = e.kind == Kind::Down;
    } else if (e.kind == Kind::Down) {
        if (index < 0) {
            index = static_cast<int>(m_touches.size());
            m_touches.push_back({e.id, e.position});
        } else {
            m_touches[static_cast<std::size_t>(index)].position = e.position;
        }
    } else if (index >= 0) {
        m_touches[static_cast<std::size_t>(index)].position = e.position;
        // Erased after `index` was taken, so the Up event still carries the place the finger had.
        if (e.kind == Kind::Up) m_touches.erase(m_touches.begin() + index);
    }
    e.touchIndex = index;
    m_events.push_back(e);
}

void Input::reset() {
    *this = Input();
}

} // namespace engine
