// Events go to the shared analytics agent, which keeps them safe from any thread.
#include "game/services/game_tracking.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/singleton.h"
#include "kits/analytics/analytics_agent.h"

namespace game {

// Forwards named events from the scenes to the shared analytics agent, through one registered
// instance that is kept across scene loads.
void GameTracking::onCreate() {
    // A component whose claim fails leaves here, before its object is marked to survive loads.
    if (!engine::claimSingleton(instance, *this)) return;
    object().markSurvivesLoads();
}

void GameTracking::LogCustomEventDetail(const std::string& eventName, const std::string& eventParameter,
                                        int parameterValue) {
    kits::analytics::AnalyticsAgent::shared().logEvent(eventName, eventParameter, parameterValue);
    engine::log::info(eventName + " " + eventParameter + " " + std::to_string(parameterValue));
}

void GameTracking::LogCustonEventButtonClick(const std::string& eventName) {
    // Unlike the detailed variant, this writes no log line of its own.
    kits::analytics::AnalyticsAgent::shared().logEvent(eventName);
}

void GameTracking::describe(engine::TypeBuilder<GameTracking>& t) {
    // Scenes find the operations by these strings, so a spelling changed here must change there
    // too.
    t.op("LogCustomEventDetail", &GameTracking::LogCustomEventDetail)
        .op("LogCustonEventButtonClick", &GameTracking::LogCustonEventButtonClick);
}

} // namespace game
