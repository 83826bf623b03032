// Race rewards on the saved state: the place's coins through the wallet, the best lap kept under
// the circuit's key. The caller groups these writes with the finish, so a crash keeps both or none.
#include "game/race/race_rewards.h"

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "game/core/race_difficulty.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/core/wallet.h"
#include "game/race/scps_manager.h"

#include <cmath>

namespace game {

float RaceRewards::savedBestLap() const {
    const float saved = prefs().getFloat(bestLapKey, 0);
    // The finite check matters for infinity, which is above 0 but would make any lap look like a
    // record. A rejected value reads as no best lap, so the next valid lap replaces it.
    return std::isfinite(saved) && saved > 0 ? saved : 0;
}

int RaceRewards::coinsFor(int place) const {
    // Places count from 1 and the list from 0: place 2 reads index 1, 300 coins by default. Place
    // 0, which the manager reports when there is no player, falls to otherCoins.
    const int coins = place >= 1 && place <= static_cast<int>(placeCoins.size())
                          ? placeCoins[static_cast<std::size_t>(place - 1)]
                          : otherCoins;
    // A negative difficulty becomes a huge index in this cast, fails the size check and pays the
    // full 100 percent.
    const auto difficulty = static_cast<std::size_t>(race::savedDifficulty());
    const int share = difficulty < difficultyShare.size() ? difficultyShare[difficulty] : 100;
    // Multiplied in 64 bits so large awards can't overflow, then cut to whole coins: 150 at 75
    // percent pays 112.
    return static_cast<int>(static_cast<long long>(coins) * share / 100);
}

void RaceRewards::onStart() {
    bestLap = savedBestLap();
    showBest();
}

void RaceRewards::showBest() {
    const std::string text = "Best lap: " + (bestLap > 0 ? lapClockText(bestLap) : std::string("--:--:--"));
    for (const auto& label : bestLapTexts)
        if (label) label->text = text;
}

bool RaceRewards::LapCompleted(float seconds) {
    // Written as a negated comparison so that not-a-number is refused as well.
    if (!(seconds > 0) || !std::isfinite(seconds)) return false;
    // Compared with the stored value rather than the cached one. An equal time is no improvement:
    // against 75.5, a lap of 75.5 returns false and 75.25 is saved.
    bestLap = savedBestLap();
    if (bestLap > 0 && seconds >= bestLap) return false;
    prefs().setFloat(bestLapKey, seconds);
    bestLap = seconds;
    showBest();
    return true;
}

void RaceRewards::RaceFinished(int place) {
    // The amount paid doubles as the mark that the race has been paid.
    if (paid > 0) return;
    paid = coinsFor(place);
    wallet::credit(paid);
    if (coinsText) coinsText->text = "+" + engine::format::integer(paid) + " coins";
}

void RaceRewards::describe(engine::TypeBuilder<RaceRewards>& t) {
    t.field("placeCoins", &RaceRewards::placeCoins)
        .field("otherCoins", &RaceRewards::otherCoins)
        .field("difficultyShare", &RaceRewards::difficultyShare)
        .field("bestLapKey", &RaceRewards::bestLapKey)
        .field("coinsText", &RaceRewards::coinsText)
        .field("bestLapTexts", &RaceRewards::bestLapTexts)
        .field("paid", &RaceRewards::paid)
        .field("bestLap", &RaceRewards::bestLap);
}

} // namespace game
