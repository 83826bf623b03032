// Turns a parsed scene file into detached objects, templates and resolved references, checking
// every key, type, field and reference on the way. The file format is described in scene_loader.cpp.
#pragma once

#include "engine/core/world.h"
#include "engine/scene/json_source.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace engine {

/// The shared template files a scene may "include": DIR/NAME.json for each NAME in `names`.
struct TemplateLibrary {
    std::filesystem::path dir;
    std::string displayDir; ///< how errors name the folder, e.g. "content/templates"
    std::set<std::string, std::less<>> names;
};

/// A content name that can only mean a file of its own folder: not empty, no '/', '\\' or "..".
bool isPlainContentName(std::string_view name);

/// Builds a whole scene detached in `world` (no lifecycle runs) and checks it; throws LoadError
/// with one line naming the file, the JSON path and what was expected. `templates` may be null
/// when the scene may not include shared files.
std::unique_ptr<PreparedScene> buildScene(World& world, std::unique_ptr<JsonDocument> scene,
                                          const TemplateLibrary* templates);

/// The same from JSON text (tools and tests); null with `error` set when it does not load.
std::unique_ptr<PreparedScene> prepareSceneText(World& world, std::string_view text, std::string displayName,
                                                std::string& error,
                                                const TemplateLibrary* templates = nullptr);

} // namespace engine
