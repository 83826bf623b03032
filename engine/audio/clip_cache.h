// The on-disk cache of rendered clips: a second start reads the samples it rendered the first
// time instead of synthesising them again (music takes most of a cold start). Each file is named
// and checked by a hash of the clip's synthesiser parameters; a file that is damaged, truncated or
// written for other parameters is never trusted: it is ignored and written afresh.
#pragma once

#include "engine/audio/synth.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine::clip_cache {

/// Where rendered clips are kept (beside the save); an empty path turns the cache off (the default).
void setDirectory(const std::filesystem::path& directory);
std::filesystem::path directory();

/// A 64-bit hash of every parameter that changes the rendered sound, and of the synthesiser's own
/// version, so a change to either names a different file.
std::uint64_t key(const SynthPatch& patch);

/// The samples cached for `patch`, if a sound file for exactly these parameters is there and whole.
bool load(const SynthPatch& patch, std::vector<std::int16_t>& samples);
/// Writes the samples for `patch` (to a temporary file renamed into place, so a crash never leaves
/// half a file under the real name). False when the directory cannot be written; play goes on.
bool store(const SynthPatch& patch, const std::vector<std::int16_t>& samples);

/// Counts since start-up, for tests and benchmarks.
struct Counts {
    int hits = 0;     ///< clips read from disk
    int misses = 0;   ///< clips with no usable file (rendered)
    int rejected = 0; ///< files found but not trusted (damaged or foreign), among the misses
};
Counts counts();

} // namespace engine::clip_cache
