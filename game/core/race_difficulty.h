// The race's difficulty, chosen on the race's bike screen and saved: EASY, NORMAL or HARD. The
// menu writes it, the race reads it to set the rivals' pace.
#pragma once

namespace game::race {

inline constexpr int kEasy = 0;
inline constexpr int kNormal = 1;
inline constexpr int kHard = 2;
inline constexpr int kDifficulties = 3;

/// The saved "RaceDifficulty"; never saved means NORMAL, and so does anything outside 0-2 (with a
/// warning).
int savedDifficulty();
/// Saves a difficulty; one outside 0-2 is refused with a warning.
void saveDifficulty(int difficulty);

} // namespace game::race
