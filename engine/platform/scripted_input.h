// Input a scenario plays into the frames it runs. It goes through the same Input the devices
// fill, after the platform's own events of the frame, so a scripted drag, scroll or held key
// reaches the UI and the game exactly as a finger, a wheel or a keyboard would.
#pragma once

#include "engine/platform/input.h"

#include <string>
#include <vector>

namespace engine {

class ScriptedInput {
public:
    /// A finger id no device hands out, for scripted touches.
    static constexpr int kFinger = 1 << 20;

    /// Queued for the next frame, in order.
    void pointer(const PointerEvent& e) { m_events.push_back(e); }
    void scroll(float amount) { m_scroll += amount; }
    /// The key goes down (or up) in the next frame and stays so until told otherwise.
    void holdKey(const std::string& key, bool held) { m_keys.emplace_back(key, held); }

    /// Feeds what is queued into `in`; run once a frame, after the platform's events.
    void apply(Input& in);

private:
    std::vector<PointerEvent> m_events;
    std::vector<std::pair<std::string, bool>> m_keys;
    float m_scroll = 0;
};

} // namespace engine
