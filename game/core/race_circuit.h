// The race's circuit, chosen on the race's bike screen and saved: one of three, each its own scene.
// The menu writes it and opens the circuit's scene.
#pragma once

namespace game::race {

inline constexpr int kCircuits = 3;

/// The saved "RaceCircuit"; never saved means the first, and so does anything outside 0-2 (with a
/// warning, as every saved index).
int savedCircuit();
/// Saves a circuit; one outside 0-2 is refused with a warning.
void saveCircuit(int circuit);

} // namespace game::race
