// The shared asset catalogue: materials, textures, sprites, meshes and clips by name. Assets
// outlive scene loads and are shared, so changing one material shows everywhere it is used.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

class FieldSource;

class AssetCatalogue {
public:
    /// Builds an asset of one kind ("material", "clip", ...) from its authored definition.
    using Loader =
        std::function<std::shared_ptr<Asset>(const FieldSource& definition, AssetCatalogue& catalogue)>;
    /// Asset kinds are process-wide: each module registers the kinds it owns once at start-up.
    static void registerKind(std::string kind, Loader loader);
    static const Loader* kind(std::string_view kind);

    void add(std::type_index type, std::string name, std::shared_ptr<Asset> asset);
    template <class A>
    std::shared_ptr<A> add(std::string name, std::shared_ptr<A> asset) {
        asset->name = name;
        add(typeid(A), std::move(name), asset);
        return asset;
    }
    std::shared_ptr<Asset> find(std::type_index type, std::string_view name) const;
    template <class A>
    std::shared_ptr<A> find(std::string_view name) const {
        return std::static_pointer_cast<A>(find(typeid(A), name));
    }
    /// Every asset of one type, in name order.
    std::vector<std::shared_ptr<Asset>> all(std::type_index type) const;
    template <class A>
    std::vector<std::shared_ptr<A>> all() const {
        std::vector<std::shared_ptr<A>> out;
        for (auto& a : all(typeid(A)))
            out.push_back(std::static_pointer_cast<A>(std::move(a)));
        return out;
    }
    std::size_t size() const { return m_assets.size(); }

private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>, std::less<>> m_assets;
};

} // namespace engine
