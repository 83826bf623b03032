// The commercial break of the riding scene: after every `adsDelay` seconds of play a break panel
// shows for four seconds and the player is paid 200 coins. Game time, so a paused ride holds it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/core/sequence.h"

namespace game {

class GameManger;

class CommercialAd : public engine::Component {
public:
    static constexpr float kBreakSeconds = 4;
    static constexpr int kBreakCoins = 200;

    engine::Ref<engine::SceneObject> commercialBreakPanel;
    engine::Ref<GameManger> gameManager; ///< authored; the break does not read it
    int adsDelay = 120;

    /// Starts the breaks unless they are already running: two running at once would pay twice.
    void StartGameplayAds();
    /// Stops the running breaks; a break on screen closes unpaid.
    void StopGameplayAds();

    void onStart() override;

    static void describe(engine::TypeBuilder<CommercialAd>& t);

private:
    engine::Sequence breaks();

    engine::SequenceId m_breaks = 0;
    bool m_onBreak = false;
};

} // namespace game
