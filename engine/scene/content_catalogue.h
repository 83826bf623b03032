// The content catalogue: the scenes, shared templates and shared assets under the content folder.
// Scenes are known by name only (the file stems found when the catalogue is made), so a name from
// a scenario, a button or a save can never turn into a path of its own.
#pragma once

#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ContentCatalogue final : public SceneProvider {
public:
    /// Lists CONTENT/scenes/*.json and CONTENT/templates/*.json once; files added later are not seen.
    /// Also registers the engine's own types, which scene bindings may name.
    explicit ContentCatalogue(std::filesystem::path contentDir);

    const std::filesystem::path& contentDir() const { return m_dir; }
    /// The scene names, sorted.
    std::vector<std::string> sceneNames() const { return {m_scenes.begin(), m_scenes.end()}; }

    bool has(std::string_view name) const override;
    std::unique_ptr<PreparedScene> prepare(World& world, std::string_view name, std::string& error) override;

    /// Loads CONTENT/assets/*.json into `world.assets()`; see engine::loadAssets.
    bool loadAssets(World& world, std::string& error) const;

private:
    std::filesystem::path m_dir;
    std::string m_displayRoot;
    std::set<std::string, std::less<>> m_scenes;
    TemplateLibrary m_templates;
};

/// Loads every CONTENT/assets/*.json (files in name order) into `world.assets()`, once at start-up.
/// A file is { "assets": [ { "kind": "material", "name": "Road", ...fields } ] }; each kind's loader
/// (AssetCatalogue::registerKind) reads the fields. An asset may name other assets in any file and
/// any order. False with a one-line `error` for an unknown kind, a duplicate name, a malformed
/// definition or a missing asset; assets loaded before the error stay in the catalogue.
bool loadAssets(World& world, const std::filesystem::path& contentDir, std::string& error);
/// The same over asset files already parsed (in the order given), for tools and the fuzz targets.
bool loadAssetDocuments(World& world, const std::vector<std::unique_ptr<JsonDocument>>& docs,
                        std::string& error);

/// How errors name files under `contentDir`: its last folder name, e.g. "content".
std::string contentDisplayRoot(const std::filesystem::path& contentDir);

} // namespace engine
