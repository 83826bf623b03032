// The ghost of the best lap: while the player rides, its positions and headings are sampled 20
// times a second; a lap that beats the best is kept in a small file beside the save, and every
// later lap is raced against it, replayed as a see-through bike that nothing can hit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "game/race/ghost_file.h"

#include <filesystem>
#include <string>

namespace game {

class SCPSManager;

class RaceGhost : public engine::Component {
public:
    /// The race whose player is recorded and whose lap clock times the replay.
    engine::Ref<SCPSManager> race;
    /// The see-through bike (no collider, no body); hidden while there is no ghost.
    engine::Ref<engine::SceneObject> ghostBike;
    /// File name beside the save.
    std::string fileName = "race_ghost.bin";

    // ---- state ----
    /// A ghost lap is loaded and replayed.
    bool replaying = false;
    /// Samples of the player's current lap so far.
    int recordedSamples = 0;
    /// Seconds of the ghost's lap.
    float ghostLapTime = 0;

    /// Told by the race when the player completes a lap: `best` keeps this lap as the ghost.
    void LapCompleted(bool best, float seconds);

    /// The ghost file of the running game's save (empty for a save kept in memory).
    std::filesystem::path file() const;
    const ghost::Lap& lap() const { return m_ghost; }

    void onStart() override;
    void update() override;

    static void describe(engine::TypeBuilder<RaceGhost>& t);

private:
    std::uint32_t circuit() const;
    void load();
    void save();
    void place(float lapTime);

    ghost::Lap m_ghost;
    ghost::Lap m_recording;
};

} // namespace game
