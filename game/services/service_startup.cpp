// The analytics check answers on a worker thread; its continuation only asks the agent for its app
// object or writes a line, and both hand their work to the main thread. The social agent's
// hide/show handler outlives the splash that gave it, so it keeps no reference to the component.
#include "game/services/service_startup.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "kits/analytics/analytics_agent.h"
#include "kits/social/social_agent.h"

#include <string>

namespace game {

namespace {

struct HiddenGame {
    bool hidden = false;
    float savedTimeScale = 1;
};
HiddenGame& hiddenGame() {
    static HiddenGame h;
    return h;
}

void hideGame(bool isGameShown) {
    HiddenGame& h = hiddenGame();
    if (!isGameShown) {
        if (h.hidden) return; // hidden twice: the first time scale is the one to come back to
        h.hidden = true;
        h.savedTimeScale = engine::time().timeScale;
        engine::time().timeScale = 0;
    } else if (h.hidden) {
        h.hidden = false;
        engine::time().timeScale = h.savedTimeScale;
    }
}

void initialised() {
    auto& social = kits::social::SocialAgent::shared();
    if (social.isInitialised())
        social.activateApp();
    else
        engine::log::info("Failed to Initialize the " + std::string(kits::social::kProductName) + " SDK");
}

} // namespace

void AnalyticsInitialization::onStart() {
    using kits::analytics::DependencyStatus;
    kits::analytics::AnalyticsAgent::shared().checkAndFixDependencies([](DependencyStatus status) {
        if (status == DependencyStatus::Available) {
            kits::analytics::AnalyticsAgent::shared().initialise();
        } else {
            engine::log::error("Could not resolve all " + std::string(kits::analytics::kProductName) +
                               " dependencies: " + kits::analytics::dependencyStatusName(status));
        }
    });
}

void AnalyticsInitialization::describe(engine::TypeBuilder<AnalyticsInitialization>&) {}

void SocialSdkInitialization::onCreate() {
    auto& social = kits::social::SocialAgent::shared();
    if (social.isInitialised()) {
        social.activateApp();
        return;
    }
    social.initialise(initialised, hideGame);
}

void SocialSdkInitialization::InitCallback() {
    initialised();
}

void SocialSdkInitialization::OnHideGame(bool isGameShown) {
    hideGame(isGameShown);
}

void SocialSdkInitialization::describe(engine::TypeBuilder<SocialSdkInitialization>& t) {
    t.op("InitCallback", &SocialSdkInitialization::InitCallback)
        .op("OnHideGame", &SocialSdkInitialization::OnHideGame);
}

} // namespace game
