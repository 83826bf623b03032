// Asset catalogue lookups.
#include "engine/core/assets.h"

#include <map>

namespace engine {
namespace {
// Keeps two separate stores: one process-wide map from kind name to loader, held in a
// function-local static so that it exists by the first registration whatever the start-up order,
// and each catalogue's own map of assets, keyed by type and then name.
std::map<std::string, AssetCatalogue::Loader, std::less<>>& kinds() {
    static std::map<std::string, AssetCatalogue::Loader, std::less<>> k;
    return k;
}
} // namespace

void AssetCatalogue::registerKind(std::string kind, Loader loader) {
    kinds()[std::move(kind)] = std::move(loader);
}

const AssetCatalogue::Loader* AssetCatalogue::kind(std::string_view kind) {
    auto it = kinds().find(kind);
    return it == kinds().end() ? nullptr : &it->second;
}

void AssetCatalogue::add(std::type_index type, std::string name, std::shared_ptr<Asset> asset) {
    // Adding under a type and name already present replaces the entry; whoever holds the old
    // shared pointer keeps the old asset.
    m_assets[{type, std::move(name)}] = std::move(asset);
}

std::shared_ptr<Asset> AssetCatalogue::find(std::type_index type, std::string_view name) const {
    auto it = m_assets.find(std::pair<std::type_index, std::string>(type, std::string(name)));
    return it == m_assets.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Asset>> AssetCatalogue::all(std::type_index type) const {
    std::vector<std::shared_ptr<Asset>> out;
    for (const auto& [key, asset] : m_assets)
        if (key.first == type) out.push_back(asset);
    return out;
}

} // namespace engine
