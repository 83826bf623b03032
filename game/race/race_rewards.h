// What a race is worth: coins for the finishing place, paid through the wallet and shown on the
// finish panel, and the best lap ever ridden on the circuit, saved under the circuit's key
// ("RaceBestLap" for the first) and only ever lowered.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/ui/graphics.h"

#include <string>
#include <vector>

namespace game {

class RaceRewards : public engine::Component {
public:
    /// Coins for 1st, 2nd, 3rd...; every place past the list earns `otherCoins`.
    std::vector<int> placeCoins{500, 300, 150};
    int otherCoins = 50;
    /// EASY, NORMAL, HARD: the share (percent) of the coins a place pays at that difficulty.
    std::vector<int> difficultyShare{100, 100, 100};
    /// The saved key of this circuit's best lap.
    std::string bestLapKey = "RaceBestLap";
    /// "+300 coins" on the finish panel.
    engine::Ref<engine::Text> coinsText;
    /// "Best lap: 01:15:50" on the riding screen and the finish panel.
    std::vector<engine::Ref<engine::Text>> bestLapTexts;

    // ---- state ----
    /// Coins this race paid (0 until the finish).
    int paid = 0;
    /// The saved best lap in seconds, 0 while there is none.
    float bestLap = 0;

    /// The place's coins at the saved difficulty.
    int coinsFor(int place) const;
    /// Saves `seconds` as the best lap when it beats the saved one; true when it did.
    bool LapCompleted(float seconds);
    /// Pays the place's coins once per race.
    void RaceFinished(int place);

    void onStart() override;

    static void describe(engine::TypeBuilder<RaceRewards>& t);

    /// The saved best lap, 0 for none (also for a damaged value: negative, not a number).
    float savedBestLap() const;

private:
    void showBest();
};

} // namespace game
