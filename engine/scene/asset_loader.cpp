// Shared assets from content/assets. Assets may name each other (a material its texture) across
// files in any order: loading runs in passes, and a definition that names an asset still to come
// simply waits for the next pass.
#include "engine/scene/content_catalogue.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

// Thrown through a kind's loader when a definition needs an asset a later pass will make. Not a
// std::exception, so a loader's own catch-all for errors lets it through.
struct NotLoadedYet {};

// One definition waiting to be loaded. It points into the parsed documents, so they must outlive
// it; the name is a copy of its own.
struct Entry {
    const JsonDocument* doc;
    const JsonValue* definition;
    const AssetCatalogue::Loader* loader;
    std::string name;
};

// Resolves the references a definition makes while its loader runs. tryLoad sets `current` before
// each loader call, and loadAssetDocuments raises `lastPass` once no more progress is possible.
class AssetHost final : public JsonSourceHost {
public:
    AssetHost(AssetCatalogue& catalogue, const std::unordered_map<std::string, int>& waiting)
        : m_catalogue(catalogue), m_waiting(waiting) {}
    bool lastPass = false;
    const Entry* current = nullptr;

    // Assets have no scene objects to wait for, so the callback is dropped and the reference fails
    // at once.
    void deferObject(const JsonSource& at, std::function<bool(SceneObject*)>, std::string expected) override {
        at.fail(expected + " (an asset cannot refer to scene objects)");
    }

    std::shared_ptr<Asset> asset(const JsonSource& at, std::type_index type,
                                 std::string_view typeName) override {
        std::string expected = "the name of a " + std::string(typeName) + " asset";
        if (!at.value().isString()) at.fail(expected);
        std::string_view name = at.value().string();
        // The lookup goes by type and name, but the waiting counts go by name alone. A reference
        // may therefore wait for a namesake of another kind; once that has loaded and nothing of
        // the right type exists, the count is 0 and the name is reported as unknown.
        if (auto a = m_catalogue.find(type, name)) return a;
        // Wait only for another definition of that name (one naming itself can never load).
        auto it = m_waiting.find(std::string(name));
        // A material "stone" that wants a texture "stone" sees a count of 2, less itself 1, and
        // waits. If it were the only "stone" the result would be 0 and it would fail straight
        // away.
        int others = it == m_waiting.end() ? 0 : it->second - (current && current->name == name ? 1 : 0);
        if (others > 0) {
            // In ordinary passes this abandons the definition for now; in the last pass it becomes
            // an error placed at the reference that closes the loop.
            if (!lastPass) throw NotLoadedYet{};
            at.fail(expected + " that does not, in turn, need this one");
        }
        at.fail(expected);
    }

private:
    AssetCatalogue& m_catalogue;
    // A reference to the loader's live counts, so each asset that loads is seen here at once.
    const std::unordered_map<std::string, int>& m_waiting;
};

// False means only that the definition must wait; a bad one throws LoadError. A deferred
// definition runs its loader again from the start in the next pass.
bool tryLoad(const Entry& e, AssetHost& host, AssetCatalogue& catalogue) {
    JsonSource src(*e.doc, *e.definition, &host, true);
    host.current = &e;
    std::shared_ptr<Asset> asset;
    try {
        asset = (*e.loader)(src, catalogue);
    } catch (const NotLoadedYet&) {
        return false;
    } catch (const LoadError&) {
        // Passed on unchanged, while the handler below puts the position in front of other
        // exceptions.
        throw;
    } catch (const std::exception& ex) {
        throw LoadError(src.where() + ex.what());
    }
    if (!asset) throw LoadError(src.where() + "its kind's loader made no asset");
    asset->name = e.name;
    // typeid on the object, not the pointer, gives the concrete type, which is the key later
    // lookups use. The reference stays valid after the pointer is moved, since the object itself
    // does not move.
    const Asset& made = *asset;
    catalogue.add(std::type_index(typeid(made)), e.name, std::move(asset));
    return true;
}

} // namespace

// Parses every file before any asset is made, so a file that cannot be read stops the load with
// the catalogue untouched. Subfolders are not searched.
bool loadAssets(World& world, const std::filesystem::path& contentDir, std::string& error) {
    std::vector<std::unique_ptr<JsonDocument>> docs;
    try {
        std::string display = contentDisplayRoot(contentDir) + "/assets/";
        std::vector<std::filesystem::path> files;
        // With an error code a missing folder does not throw: the loop does not run and loading
        // goes on with no files.
        std::error_code ec;
        for (std::filesystem::directory_iterator it(contentDir / "assets", ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
        // Directory order is unspecified; sorting makes the load order, and which of two
        // duplicates is reported, the same on each run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files)
            docs.push_back(readJsonDocument(file, display + file.filename().string()));
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    }
    return loadAssetDocuments(world, docs, error);
}

// Checks and collects all definitions first, then loads them in passes. Assets added before a
// failure stay in the catalogue.
bool loadAssetDocuments(World& world, const std::vector<std::unique_ptr<JsonDocument>>& docs,
                        std::string& error) {
    try {
        std::vector<Entry> entries;
        // Keyed by kind and name, so a texture and a material may share a name. The keys are views
        // into the documents, and the value remembers where the name stood for the duplicate
        // message.
        std::map<std::pair<std::string_view, std::string_view>,
                 std::pair<const JsonDocument*, const JsonValue*>>
            seen;
        // Definitions not yet loaded under each name, over all kinds.
        std::unordered_map<std::string, int> waiting;
        for (const auto& parsed : docs) {
            const JsonDocument& doc = *parsed;
            auto fail = [&](const JsonValue& node, std::string_view expected) {
                JsonSource(doc, node, nullptr).fail(expected);
            };
            if (!doc.root().isObject()) fail(doc.root(), "an asset file {\"assets\": [...]}");
            for (const JsonValue& list : doc.root()) {
                if (list.key() != "assets")
                    throw LoadError(JsonSource(doc, list, nullptr).where() +
                                    "expected the key assets, found the key " + quoteJson(list.key()));
                if (!list.isArray()) fail(list, "an array of assets");
                for (const JsonValue& def : list) {
                    if (!def.isObject()) fail(def, "an asset {\"kind\": ..., \"name\": ..., fields...}");
                    const JsonValue* kind = def.find("kind");
                    const JsonValue* name = def.find("name");
                    if (!kind || !name) fail(def, "an asset with a \"kind\" and a \"name\"");
                    const AssetCatalogue::Loader* loader = AssetCatalogue::kind(kind->string());
                    if (!loader) fail(*kind, "a registered asset kind");
                    if (name->string().empty()) fail(*name, "an asset name");
                    auto [prev, fresh] = seen.emplace(std::make_pair(kind->string(), name->string()),
                                                      std::make_pair(&doc, name));
                    if (!fresh) {
                        std::string where = jsonPath(prev->second.first->root(), prev->second.second) +
                                            " of " + prev->second.first->displayName;
                        fail(*name, "a name used once per kind (it is also the name at " + where + ")");
                    }
                    entries.push_back({&doc, &def, loader, std::string(name->string())});
                    // Counted for the whole set before the first load, so a reference to a later
                    // file is known to be worth waiting for.
                    ++waiting[entries.back().name];
                }
            }
        }

        AssetHost host(world.assets(), waiting);
        // Pointers are taken only now that `entries` has stopped growing, as growth could move its
        // elements.
        std::vector<const Entry*> pending;
        for (const Entry& e : entries)
            pending.push_back(&e);
        while (!pending.empty()) {
            std::vector<const Entry*> later;
            for (const Entry* e : pending) {
                // The count drops as soon as an asset is in the catalogue, so definitions later in
                // the same pass can already use it.
                if (tryLoad(*e, host, world.assets()))
                    --waiting[e->name];
                else
                    later.push_back(e);
            }
            // Each round must load at least one asset, which bounds the number of rounds. A
            // material listed before its texture waits in the first round and loads in the second.
            if (later.size() == pending.size()) {
                // Nothing moved: the rest name each other in a loop. Report the first one.
                host.lastPass = true;
                // Run again only for its error, which now names the exact reference; the throw
                // after it ends the load should this call return.
                tryLoad(*later.front(), host, world.assets());
                throw LoadError(later.front()->doc->displayName + ": assets name each other in a loop");
            }
            pending = std::move(later);
        }
        return true;
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    }
}

} // namespace engine
