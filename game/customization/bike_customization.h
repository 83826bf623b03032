// The bike paint screen: per bike a body texture, a plain body colour and a wheel colour, each
// previewed on the bike's live material, worn at once when owned and bought with coins otherwise.
// The saved look lives in the store as colour text and positions, keyed by the bike's number.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

/// One bike's body: its live and worn materials, its colours and prices.
struct BikesData {
    std::string Bike;
    std::vector<std::shared_ptr<engine::Texture>> BikeTexture;
    std::shared_ptr<engine::Material> BikeMaterial;
    std::shared_ptr<engine::Material> _CurrentBikeTexture;
    int TaxturePrice = 0;
    std::vector<engine::Color> BikeColor;
    int ColorPrice = 0;

    static void describe(engine::TypeBuilder<BikesData>& t);
};

/// One bike's wheels.
struct BikesWheelData {
    std::shared_ptr<engine::Material> WheelMaterial;
    std::shared_ptr<engine::Material> _CurrentWheel;
    std::vector<engine::Color> WheelColor;
    int WheelColorPrice = 0;

    static void describe(engine::TypeBuilder<BikesWheelData>& t);
};

/// The paint screen's controller; it paints the bike selection screen's current bike.
class BikeCustomization : public engine::Component {
public:
    using Objects = std::vector<engine::Ref<engine::SceneObject>>;

    /// The live screen, set on creation.
    static inline engine::Ref<BikeCustomization> Instance;

    std::vector<BikesData> bike;
    std::vector<BikesWheelData> bikesWheelDatas;
    /// Body textures offered for every bike.
    std::vector<std::shared_ptr<engine::Texture>> BikeTexture;
    int _SelectedBodyTaxture = 0;
    int _SelectedBodyColor = 0;
    int _SelectedWheelColor = 0;
    engine::Ref<engine::SceneObject> TaxtureBuyButton;
    engine::Ref<engine::SceneObject> ColorBuyButton;
    engine::Ref<engine::SceneObject> WheelColorBuyButton;
    engine::Ref<engine::SceneObject> notEnoughCoin;
    engine::Ref<engine::SceneObject> IAP_CoinUI;
    Objects LockImg;
    Objects BodyColorLockImg;
    Objects WheelColorLockImg;
    Objects bikeColorSelectedImage;
    Objects bikeWheelSelectedImage;
    Objects bikeTaxtureSelectedImage;
    /// Shown while the selected item is owned.
    engine::Ref<engine::SceneObject> SelectButton;

    // Body texture: preview (0-based), select (1-based), wear, buy, lock refresh, apply saved.
    void SetTaxture(int index);
    void _CheckbodyTextureBuy(int index);
    void SavebikeBodyTaxture();
    void BuyTaxture();
    void LockImage();
    void selectedTaxture();
    // Body colour.
    void SetColor(int index);
    void _CheckbodyColorBuy(int index);
    void SavebikeBodyColor();
    void BuyBodyColor();
    void LockBodyColorImage();
    void selectedColor();
    // Wheel colour.
    void SetWheelColor(int index);
    void _CheckWheelColorBuy(int index);
    void SavebikeWheelColor();
    void BuyWheelColor();
    void LockWheelColorImage();
    void selectedWheelColor();

    /// Applies the current bike's saved look: texture, then body colour, then wheel colour.
    void _SelectedCustomization();
    /// The start-up grants: bike 0 becomes current and owns item 1 of every category.
    void _setPlayerpref();

    /// "#" + text parsed as an HTML colour; anything else is transparent black.
    static engine::Color HexToColor(const std::string& hex);
    /// RRGGBBAA, uppercase, no "#".
    static std::string ColorToHex(engine::Color color);

    /// The painted bike's records; null (with a warning) when the lists have no such bike.
    BikesData* bodyRecord();
    BikesWheelData* wheelRecord();

    void onCreate() override;
    void onStart() override;

    static void describe(engine::TypeBuilder<BikeCustomization>& t);

private:
    void loadSavedTexture(BikesData& body, int n);
    // The live body colour of a saved look: the saved colour text, or the bike's own paint when
    // it was never painted.
    engine::Color savedBodyColor(int n) const;
    // The same for the tyres: the saved wheel colour, or the tyres' own rubber when never painted.
    engine::Color savedWheelColor(int n) const;

    // Each bike's paint and tyres as authored, taken before the first saved look is applied.
    std::vector<engine::Color> m_factoryPaint;
    std::vector<engine::Color> m_factoryWheel;
};

/// Closes every category sub-panel when the paint screen is closed.
class BikeCustomizationFalse : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> PanelList;

    void onDisable() override;

    static void describe(engine::TypeBuilder<BikeCustomizationFalse>& t);
};

} // namespace game
