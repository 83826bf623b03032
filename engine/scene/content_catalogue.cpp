// Scene names come from one directory listing at start-up; a load opens only a file that listing
// produced, whatever name it is asked for.
#include "engine/scene/content_catalogue.h"

#include "engine/core/binding.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// A missing or unreadable folder sets `ec`, ends the loop and gives an empty set instead of
// throwing. The transparent `std::less<>` lets has() search with a string_view without building a
// string.
std::set<std::string, std::less<>> jsonStems(const std::filesystem::path& dir) {
    std::set<std::string, std::less<>> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        std::string stem = p.stem().string();
        // The stem drops only the last extension, so "a.b.json" is listed as "a.b", while
        // "a..b.json" is left out because of its "..".
        if (isPlainContentName(stem)) out.insert(std::move(stem));
    }
    return out;
}

} // namespace

std::string contentDisplayRoot(const std::filesystem::path& contentDir) {
    std::filesystem::path p = contentDir.lexically_normal();
    // A trailing slash leaves an empty filename, so "game/content/" steps up to "game/content" and
    // gives "content". A bare root such as "/" still has no filename and falls back to the whole
    // path.
    if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
    std::string name = p.filename().string();
    return name.empty() ? p.generic_string() : name;
}

// `m_displayRoot` is computed from `m_dir`, so `m_dir` has to stay declared first in the class.
ContentCatalogue::ContentCatalogue(std::filesystem::path contentDir)
    : m_dir(std::move(contentDir)), m_displayRoot(contentDisplayRoot(m_dir)) {
    registerCoreTypes();
    m_scenes = jsonStems(m_dir / "scenes");
    if (m_scenes.empty()) log::warning("no scenes found in " + (m_dir / "scenes").string());
    m_templates.dir = m_dir / "templates";
    m_templates.displayDir = m_displayRoot + "/templates";
    m_templates.names = jsonStems(m_templates.dir);
}

bool ContentCatalogue::has(std::string_view name) const {
    return isPlainContentName(name) && m_scenes.find(name) != m_scenes.end();
}

std::unique_ptr<PreparedScene> ContentCatalogue::prepare(World& world, std::string_view name,
                                                         std::string& error) {
    if (!has(name)) {
        error = "unknown scene \"" + std::string(name) + "\": not in the content catalogue";
        return nullptr;
    }
    // The file name is rebuilt from the listed stem, never from the caller's text.
    const std::string& stem = *m_scenes.find(name);
    // The file is read afresh on each call, so edits to a listed file show up at the next
    // prepare(), and one deleted since start-up is reported as unreadable.
    try {
        auto doc = readJsonDocument(m_dir / "scenes" / (stem + ".json"),
                                    m_displayRoot + "/scenes/" + stem + ".json");
        return buildScene(world, std::move(doc), &m_templates);
    } catch (const LoadError& e) {
        error = e.what();
        return nullptr;
    }
}

bool ContentCatalogue::loadAssets(World& world, std::string& error) const {
    // The `engine::` qualifier is needed: the member of the same name would otherwise hide the
    // free function.
    return engine::loadAssets(world, m_dir, error);
}

} // namespace engine
