// The analytics logger: named events, with or without one integer parameter, sent from the
// scenes' buttons. It outlives every scene load; buttons reach it with a "type:GameTracking" target.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <string>

namespace game {

class GameTracking : public engine::Component {
public:
    static inline engine::Ref<GameTracking> instance;

    /// Sends the event with its one parameter and writes "NAME PARAMETER VALUE" to the log.
    void LogCustomEventDetail(const std::string& eventName, const std::string& eventParameter,
                              int parameterValue);
    void LogCustonEventButtonClick(const std::string& eventName);

    void onCreate() override;

    static void describe(engine::TypeBuilder<GameTracking>& t);
};

} // namespace game
