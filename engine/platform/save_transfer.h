// Moving a saved game in and out of the store as a JSON file: --export-save writes every key, type and
// value; --import-save checks a file whole and replaces the store with it, or changes nothing.
#pragma once

#include "engine/store/preference_store.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// The game's own check of an imported save (keys it knows, types and ranges it writes, the keys every
/// save of it holds): false with `why` for anything it would never have saved.
using SaveCheck = std::function<bool(const std::vector<PreferenceStore::Entry>& entries, std::string& why)>;

/// Writes the store's JSON to `file` (beside it first, then renamed into place). False with `why`.
bool exportSave(const PreferenceStore& store, const std::filesystem::path& file, std::string& why);
/// Reads `file`, checks every entry (the store's own form, then `check`) and replaces the store in one
/// transaction. False with `why` naming the file and the first bad entry; the store is then unchanged.
bool importSave(PreferenceStore& store, const std::filesystem::path& file, const SaveCheck& check,
                std::string& why);

} // namespace engine
