// What the fuzz targets that reach the game share: the process set up as the game sets itself up
// (every engine and game type registered, the shipped assets loaded once), and a headless world
// with the game's systems and a store in memory, made fresh for each input.
#pragma once

#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/store/preference_store.h"
#include "fuzz/fuzz_input.h"

namespace fuzz {

/// Registers every type once, quiets the log and keeps clips from rendering ahead on their own
/// thread; also forgets the log lines of the previous input. Call at the start of every input.
void startInput();

/// The assets of content/assets, loaded once per process.
const engine::AssetCatalogue& shippedAssets();

/// A world as a headless run of the game has it: UI, physics, audio (mixing itself) and an
/// offscreen renderer that never draws, the shipped assets, and a fresh store in memory.
struct HeadlessGame {
    HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    /// Runs `frames` frames of the fixed headless frame time.
    void run(int frames);

private:
    // Declared first: the process is set up before the world exists, and the store stops being
    // the current one only after the world and its components are gone.
    struct Process {
        Process();
        ~Process();
    } m_process;

public:
    engine::PreferenceStore store;
    engine::World world;
};

} // namespace fuzz
