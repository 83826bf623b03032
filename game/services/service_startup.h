// Start-up of the outside services besides ads: the analytics agent's dependency check and app
// object, and the social agent's initialisation, activation report and hide/show of the game.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry_fwd.h"

namespace game {

class AnalyticsInitialization : public engine::Component {
public:
    void onStart() override;

    static void describe(engine::TypeBuilder<AnalyticsInitialization>& t);
};

class SocialSdkInitialization : public engine::Component {
public:
    void InitCallback();
    /// False: the social screens are about to hide the game, which stands still (time scale 0).
    /// True: shown again, at the time scale it had when hidden, so a paused ride stays paused.
    void OnHideGame(bool isGameShown);

    void onCreate() override;

    static void describe(engine::TypeBuilder<SocialSdkInitialization>& t);
};

} // namespace game
