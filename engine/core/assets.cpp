// Asset catalogue lookups.
#include "engine/core/assets.h"

namespace engine {

void AssetCatalogue::add(std::type_index type, std::string name, std::shared_ptr<Asset> asset) {
    m_assets[{type, std::move(name)}] = std::move(asset);
}

std::shared_ptr<Asset> AssetCatalogue::find(std::type_index type, std::string_view name) const {
    auto it = m_assets.find(std::pair<std::type_index, std::string>(type, std::string(name)));
    return it == m_assets.end() ? nullptr : it->second;
}

} // namespace engine
