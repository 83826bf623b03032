// The scenario's queue of input for the next frame.
#include "engine/platform/scripted_input.h"

namespace engine {

void ScriptedInput::apply(Input& in) {
    for (const PointerEvent& e : m_events)
        in.pointer(e);
    for (const auto& [key, held] : m_keys)
        in.setKey(key, held);
    if (m_scroll != 0) in.addScroll(m_scroll);
    m_events.clear();
    m_keys.clear();
    m_scroll = 0;
}

} // namespace engine
