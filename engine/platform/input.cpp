// Input bookkeeping shared by every platform back-end.
#include "engine/platform/input.h"

namespace engine {

Input& Input::get() {
    static Input in;
    return in;
}

float Input::axis(std::string_view name) const {
    auto held = [this](const char* k) { return m_held.count(k) ? 1.0f : 0.0f; };
    if (name == "Horizontal")
        return std::clamp(held("right") + held("d") - held("left") - held("a"), -1.0f, 1.0f);
    if (name == "Vertical") return std::clamp(held("up") + held("w") - held("down") - held("s"), -1.0f, 1.0f);
    float unit = m_windowSize.y > 0 ? m_windowSize.y / 20.0f : 36.0f;
    if (name == "Mouse X") return m_pointerMotion.x / unit;
    if (name == "Mouse Y") return -m_pointerMotion.y / unit;
    if (name == "Mouse ScrollWheel") return m_scroll;
    return 0;
}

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
        if (m_held.insert(k).second) m_down.insert(k);
    } else if (m_held.erase(k)) {
        m_up.insert(k);
    }
}

void Input::pointer(const PointerEvent& e) {
    m_events.push_back(e);
    if (e.id == 0 || e.kind != PointerEvent::Kind::Move || m_pointersHeld.count(e.id)) {
        m_pointerMotion = m_pointerMotion + (e.position - m_pointerPosition);
        m_pointerPosition = e.position;
    }
    if (e.kind == PointerEvent::Kind::Down)
        m_pointersHeld[e.id] = e.position;
    else if (e.kind == PointerEvent::Kind::Up)
        m_pointersHeld.erase(e.id);
    else if (m_pointersHeld.count(e.id))
        m_pointersHeld[e.id] = e.position;
}

void Input::reset() {
    *this = Input();
}

} // namespace engine
