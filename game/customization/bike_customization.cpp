// The bike paint screen. The three categories share the select / buy / lock steps through one
// table of their differences; previews, wear steps and the saved look keep their own code because
// the body's texture and plain colour exclude each other.
#include "game/customization/bike_customization.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/core/save_keys.h"
#include "game/core/saved_state.h"
#include "game/core/wallet.h"
#include "game/customization/screen_helpers.h"
#include "game/menu/car_selection.h"

#include <string>

namespace game {

using customization::showOnly;

namespace {

using BC = BikeCustomization;

// One row per paint category. The member pointers let selectItem and buyItem run the same steps on
// whichever fields and methods the row names.
struct Category {
    std::string_view ownedPrefix; // + bike number + item number
    // Item number counted from 1, unlike the positions in the texture and colour lists, which
    // count from 0.
    int BC::*selected;
    engine::Ref<engine::SceneObject> BC::*buyButton;
    BC::Objects BC::*lockImages;
    BC::Objects BC::*highlights;
    // Marks the selected item as owned, saves it as the bike's choice and copies the live look to
    // the worn material.
    void (BC::*wear)();
    void (BC::*lock)();
};

// The rows are filled by position, and `wear` and `lock` have the same type, so swapping those two
// would still compile. Keep the order of the struct.
const Category kTexture{
    keys::kCheckBodyTaxture,       &BC::_SelectedBodyTaxture, &BC::TaxtureBuyButton, &BC::LockImg,
    &BC::bikeTaxtureSelectedImage, &BC::SavebikeBodyTaxture,  &BC::LockImage};
const Category kBodyColor{keys::kCheckBodyColor,  &BC::_SelectedBodyColor,     &BC::ColorBuyButton,
                          &BC::BodyColorLockImg,  &BC::bikeColorSelectedImage, &BC::SavebikeBodyColor,
                          &BC::LockBodyColorImage};
const Category kWheelColor{keys::kCheckWheelColor,  &BC::_SelectedWheelColor,    &BC::WheelColorBuyButton,
                           &BC::WheelColorLockImg,  &BC::bikeWheelSelectedImage, &BC::SavebikeWheelColor,
                           &BC::LockWheelColorImage};

// What the bike wears in the ride: the materials a bought paint is put on.
struct BikeLook {
    // Shared ownership keeps the earlier texture alive while the purchase replaces it on the
    // material.
    std::shared_ptr<engine::Texture> bodyTexture;
    engine::Color bodyColor;
    engine::Color wheelColor;

    // A missing record or material leaves the defaults in place. That does no harm, since putBack
    // makes the same tests and skips the same parts.
    static BikeLook of(const BikesData* body, const BikesWheelData* wheel) {
        BikeLook look;
        if (body && body->_CurrentBikeTexture) {
            look.bodyTexture = body->_CurrentBikeTexture->mainTexture;
            look.bodyColor = body->_CurrentBikeTexture->color;
        }
        if (wheel && wheel->_CurrentWheel) look.wheelColor = wheel->_CurrentWheel->color;
        return look;
    }
    // Expects the records that `of` was given; with another bike's records it would put this look
    // on the wrong bike.
    void putBack(BikesData* body, BikesWheelData* wheel) const {
        if (body && body->_CurrentBikeTexture) {
            body->_CurrentBikeTexture->mainTexture = bodyTexture;
            body->_CurrentBikeTexture->color = bodyColor;
        }
        if (wheel && wheel->_CurrentWheel) wheel->_CurrentWheel->color = wheelColor;
    }
};

// Bounds-checked access shared by the bike records, textures and colours. The result points into
// the vector, so it must not be kept across a change to that list. An index outside the list logs
// a warning and gives null, which callers take as a reason to do nothing.
template <class T>
T* entry(std::vector<T>& list, int index, const char* what) {
    if (index >= 0 && index < static_cast<int>(list.size())) return &list[static_cast<std::size_t>(index)];
    engine::log::warning(std::string("BikeCustomization: no ") + what + " " + std::to_string(index));
    return nullptr;
}

// Records the choice, then lets the ownership flag decide: 1 wears the item at once, 0 offers it
// for sale. Wearing copies whatever the live material shows, so the preview of the same item has
// to run before this.
void selectItem(BC& screen, const Category& c, int index) {
    screen.*c.selected = index;
    // The key is prefix, bike, item: bike 2 and item 3 read the prefix followed by "23".
    int owned = prefs().getInt(key(c.ownedPrefix, customization::paintedBike(), index));
    if (owned == 1) {
        show(screen.*c.buyButton, false);
        show(screen.SelectButton, true);
        (screen.*c.wear)();
    } else if (owned == 0) {
        show(screen.*c.buyButton, true);
        show(screen.SelectButton, false);
    }
    // Highlights count from 0 while items count from 1, so item 3 lights entry 2.
    showOnly(screen.*c.highlights, index - 1, std::string(c.ownedPrefix) + " highlights");
}

// Buys the item last passed to selectItem, at a price the caller has taken from the bike's record.
// The callback runs only once the coins cover the price, so a short balance changes neither the
// store nor the materials.
void buyItem(BC& screen, const Category& c, int price) {
    // The bike's look in the ride before the purchase: a purchase that is not saved leaves it so.
    BikesData* body = screen.bodyRecord();
    BikesWheelData* wheel = screen.wheelRecord();
    // Must be taken before wallet::buy, because the wear step inside it overwrites the worn
    // materials, and undoing the save restores only the store.
    const BikeLook before = BikeLook::of(body, wheel);
    // The wear step's own writes fall within the purchase's group, so the coins and the ownership
    // flag are saved or undone together.
    const wallet::Purchase result = wallet::buy(price, [&] {
        show(screen.*c.buyButton, false);
        show(screen.SelectButton, true);
        (screen.*c.wear)();
    });
    if (result == wallet::Purchase::Short) {
        show(screen.notEnoughCoin, true);
        show(screen.IAP_CoinUI, true);
    } else if (result == wallet::Purchase::NotSaved) {
        before.putBack(body, wheel); // the preview stays, offered for sale again
        // The undone store gives the same ownership answer as before the purchase, so selecting
        // again brings back the buttons that the callback had switched.
        selectItem(screen, c, screen.*c.selected);
    }
    // Both failures, too few coins and a save that did not go through, share the NoMoney sound.
    // The lock refresh after it runs for every outcome and reads the store, so it shows what was
    // really kept.
    customization::play(result == wallet::Purchase::Bought ? AudioClp::Purchased : AudioClp::NoMoney);
    (screen.*c.lock)();
}

// Shows a lock on each item whose flag is 0 for the painted bike. Image 0 stands for item 1, so
// the image lists must be authored in item order; items beyond the end of the list get no lock.
void refreshLocks(const BC::Objects& images, std::string_view prefix) {
    int n = customization::paintedBike();
    for (int k = 1; k <= static_cast<int>(images.size()); ++k)
        show(images[static_cast<std::size_t>(k - 1)], prefs().getInt(key(prefix, n, k)) == 0);
}

} // namespace

void BikesData::describe(engine::TypeBuilder<BikesData>& t) {
    t.field("Bike", &BikesData::Bike)
        .field("BikeTexture", &BikesData::BikeTexture)
        .field("BikeMaterial", &BikesData::BikeMaterial)
        .field("_CurrentBikeTexture", &BikesData::_CurrentBikeTexture)
        .field("TaxturePrice", &BikesData::TaxturePrice)
        .field("BikeColor", &BikesData::BikeColor)
        .field("ColorPrice", &BikesData::ColorPrice);
}

void BikesWheelData::describe(engine::TypeBuilder<BikesWheelData>& t) {
    t.field("WheelMaterial", &BikesWheelData::WheelMaterial)
        .field("_CurrentWheel", &BikesWheelData::_CurrentWheel)
        .field("WheelColor", &BikesWheelData::WheelColor)
        .field("WheelColorPrice", &BikesWheelData::WheelColorPrice);
}

engine::Color BikeCustomization::HexToColor(const std::string& hex) {
    engine::Color c;
    engine::format::parseHtmlColor("#" + hex, c); // transparent black when the text is no colour
    return c;
}

std::string BikeCustomization::ColorToHex(engine::Color color) {
    return engine::format::colorToHex(color);
}

// The painted bike's number indexes this list, the wheel list and the saved keys alike, so entry 2
// of both lists has to describe the same bike.
BikesData* BikeCustomization::bodyRecord() {
    return entry(bike, customization::paintedBike(), "bike record");
}

BikesWheelData* BikeCustomization::wheelRecord() {
    return entry(bikesWheelDatas, customization::paintedBike(), "wheel record");
}

// ---- body texture ----

void BikeCustomization::SetTaxture(int index) {
    // Preview only: it changes the live material and writes nothing to the store. The index counts
    // from 0 into the list shared by all bikes, so item 3 is previewed with 2.
    BikesData* body = bodyRecord();
    const auto* texture = entry(BikeTexture, index, "body texture");
    if (!body || !texture || !body->BikeMaterial) return;
    body->BikeMaterial->mainTexture = *texture;
    // White keeps the texture's own colours; a plain colour left from an earlier preview would
    // tint it.
    body->BikeMaterial->color = engine::Color::white();
}

void BikeCustomization::_CheckbodyTextureBuy(int index) {
    selectItem(*this, kTexture, index);
}

// Wears the selected texture. The worn material takes its texture from the live one, not from the
// list, so the live material must already show the selected item.
void BikeCustomization::SavebikeBodyTaxture() {
    auto saving = prefs().group(); // ownership, choice and colour text of one paint
    int n = customization::paintedBike();
    prefs().setInt(key(keys::kCheckBodyTaxture, n, _SelectedBodyTaxture), 1);
    // Ownership uses the item number and the choice uses the list position: for item 3 the flag of
    // 3 becomes 1 and the saved position is 2, which loadSavedTexture later uses as an index.
    prefs().setInt(key(keys::kBikeTaxture, n), _SelectedBodyTaxture - 1);
    if (BikesData* body = bodyRecord(); body && body->_CurrentBikeTexture) {
        body->_CurrentBikeTexture->mainTexture =
            body->BikeMaterial ? body->BikeMaterial->mainTexture : nullptr;
        body->_CurrentBikeTexture->color = engine::Color::white();
    }
    // selectedColor reads this text without looking at the mode. Storing white stops an older
    // plain colour from coming back over the texture.
    prefs().setString(key(keys::kBikeBody, n), "FFFFFF");
    // Mode 1 means the body wears a texture; SavebikeBodyColor writes 0 for a plain colour.
    // selectedTaxture branches on this value.
    prefs().setInt(key(keys::kColorTaxture, n), 1);
}

// The price belongs to the bike, not to the texture, so every texture costs the same on one bike.
// Without a record there is no price and nothing happens.
void BikeCustomization::BuyTaxture() {
    BikesData* body = bodyRecord();
    if (!body) return;
    buyItem(*this, kTexture, body->TaxturePrice);
}

void BikeCustomization::LockImage() {
    refreshLocks(LockImg, keys::kCheckBodyTaxture);
}

// Puts the saved texture on both the worn and the live material. With no textures authored, both
// end up with none.
void BikeCustomization::loadSavedTexture(BikesData& body, int n) {
    std::shared_ptr<engine::Texture> saved;
    // The emptiness test comes first because savedIndex falls back to the first entry, which an
    // empty list does not have.
    if (!BikeTexture.empty())
        saved = BikeTexture[static_cast<std::size_t>(
            savedIndex(key(keys::kBikeTaxture, n), static_cast<int>(BikeTexture.size())))];
    if (body._CurrentBikeTexture) body._CurrentBikeTexture->mainTexture = saved;
    if (body.BikeMaterial) body.BikeMaterial->mainTexture = saved;
}

// Restores the body from the store. The texture is loaded first and the saved mode then settles
// the live material: 0 swaps the texture for the plain colour, 1 keeps it under white.
void BikeCustomization::selectedTaxture() {
    BikesData* body = bodyRecord();
    if (!body) return;
    int n = customization::paintedBike();
    loadSavedTexture(*body, n);
    int mode = prefs().getInt(key(keys::kColorTaxture, n));
    if (mode == 0) {
        if (body->BikeMaterial) {
            body->BikeMaterial->color = savedBodyColor(n);
            body->BikeMaterial->mainTexture = nullptr;
        }
    } else if (mode == 1) {
        loadSavedTexture(*body, n);
        if (body->BikeMaterial) body->BikeMaterial->color = engine::Color::white();
    }
}

// ---- body colour ----

void BikeCustomization::SetColor(int index) {
    BikesData* body = bodyRecord();
    if (!body) return;
    // Unlike the textures, colours come from the bike's own list, so the same index can mean
    // different colours on two bikes.
    const engine::Color* colour = entry(body->BikeColor, index, "body colour");
    if (!colour || !body->BikeMaterial) return;
    body->BikeMaterial->color = *colour;
    // Removing the texture is what makes this a plain colour; otherwise the previewed texture
    // would stay on under the new colour.
    body->BikeMaterial->mainTexture = nullptr;
}

void BikeCustomization::_CheckbodyColorBuy(int index) {
    selectItem(*this, kBodyColor, index);
}

// Wears the colour now on the live material, so the preview must already show the selected item.
// The worn material, the saved text and the mode are then all brought to a plain colour.
void BikeCustomization::SavebikeBodyColor() {
    auto saving = prefs().group(); // ownership, choice and colour text of one paint
    int n = customization::paintedBike();
    prefs().setInt(key(keys::kCheckBodyColor, n, _SelectedBodyColor), 1);
    // The saved look is rebuilt from the colour text below, not from this position, so reordering
    // a bike's colour list does not repaint bikes already saved.
    prefs().setInt(key(keys::kBikeColor, n), _SelectedBodyColor - 1);
    BikesData* body = bodyRecord();
    // Without a live material there is no colour to copy, and black is saved instead.
    engine::Color live = body && body->BikeMaterial ? body->BikeMaterial->color : engine::Color::black();
    if (body && body->_CurrentBikeTexture) {
        body->_CurrentBikeTexture->color = live;
        body->_CurrentBikeTexture->mainTexture = nullptr;
    }
    prefs().setString(key(keys::kBikeBody, n), ColorToHex(live));
    prefs().setInt(key(keys::kColorTaxture, n), 0);
}

void BikeCustomization::BuyBodyColor() {
    BikesData* body = bodyRecord();
    if (!body) return;
    buyItem(*this, kBodyColor, body->ColorPrice);
}

void BikeCustomization::LockBodyColorImage() {
    refreshLocks(BodyColorLockImg, keys::kCheckBodyColor);
}

// Touches only the colour and leaves the texture alone. It suits a textured bike too, because
// wearing a texture saves white as its colour text.
void BikeCustomization::selectedColor() {
    BikesData* body = bodyRecord();
    if (!body || !body->BikeMaterial) return;
    body->BikeMaterial->color = savedBodyColor(customization::paintedBike());
}

// The key's presence has to be tested, since the fallback text passed to getString parses as black
// and could not be told from a saved black. A number outside the authored list skips the factory
// paint and uses the text.
engine::Color BikeCustomization::savedBodyColor(int n) const {
    const std::string saved = key(keys::kBikeBody, n);
    // A bike never painted keeps the paint it left the factory in, not a black silhouette.
    if (!prefs().hasKey(saved) && n >= 0 && n < static_cast<int>(m_factoryPaint.size()))
        return m_factoryPaint[static_cast<std::size_t>(n)];
    return HexToColor(prefs().getString(saved, "000000"));
}

engine::Color BikeCustomization::savedWheelColor(int n) const {
    const std::string saved = key(keys::kBikeWheel, n);
    if (!prefs().hasKey(saved) && n >= 0 && n < static_cast<int>(m_factoryWheel.size()))
        return m_factoryWheel[static_cast<std::size_t>(n)];
    return HexToColor(prefs().getString(saved, "000000"));
}

// ---- wheel colour ----

void BikeCustomization::SetWheelColor(int index) {
    // Only the colour changes here; wheels have no texture choice, so there is nothing to clear
    // and no mode to keep.
    BikesWheelData* wheel = wheelRecord();
    if (!wheel) return;
    const engine::Color* colour = entry(wheel->WheelColor, index, "wheel colour");
    if (colour && wheel->WheelMaterial) wheel->WheelMaterial->color = *colour;
}

void BikeCustomization::_CheckWheelColorBuy(int index) {
    selectItem(*this, kWheelColor, index);
}

// The wheel counterpart of SavebikeBodyColor: it copies the live wheel colour to the worn material
// and to the store, so it too depends on the preview having run first.
void BikeCustomization::SavebikeWheelColor() {
    auto saving = prefs().group(); // ownership, choice and colour text of one paint
    int n = customization::paintedBike();
    prefs().setInt(key(keys::kCheckWheelColor, n, _SelectedWheelColor), 1);
    prefs().setInt(key(keys::kWheelColor, n), _SelectedWheelColor - 1);
    BikesWheelData* wheel = wheelRecord();
    engine::Color live = wheel && wheel->WheelMaterial ? wheel->WheelMaterial->color : engine::Color::black();
    if (wheel && wheel->_CurrentWheel) wheel->_CurrentWheel->color = live;
    // savedWheelColor reads this text back. Once the key exists, the factory colour is no longer
    // used for this bike.
    prefs().setString(key(keys::kBikeWheel, n), ColorToHex(live));
}

void BikeCustomization::BuyWheelColor() {
    BikesWheelData* wheel = wheelRecord();
    if (!wheel) return;
    buyItem(*this, kWheelColor, wheel->WheelColorPrice);
}

void BikeCustomization::LockWheelColorImage() {
    refreshLocks(WheelColorLockImg, keys::kCheckWheelColor);
}

void BikeCustomization::selectedWheelColor() {
    BikesWheelData* wheel = wheelRecord();
    if (!wheel || !wheel->WheelMaterial) return;
    wheel->WheelMaterial->color = savedWheelColor(customization::paintedBike());
}

// ---- the screen ----

void BikeCustomization::_SelectedCustomization() {
    // Rebuilds the live look of the painted bike from the store, which also drops a preview that
    // was never bought. Each step finds its own record and does nothing without it.
    selectedTaxture();
    selectedColor();
    selectedWheelColor();
}

// Sets the painted bike, which the record lookups and the per-bike keys depend on, so it has to
// run before a look is applied or an item is selected.
void BikeCustomization::_setPlayerpref() {
    // The paint shop paints the bike on show in the showroom, not always bike 0.
    CarSelectionScript* bikes = CarSelectionScript::instance.get();
    // Without a showroom in the scene, bike 0 is painted.
    customization::setPaintedBike(bikes ? bikes->currentBike : 0);
    // Bike 0 owns the first item of every category from the start, whatever the store lost.
    prefs().setInt(key(keys::kCheckBodyTaxture, 0, 1), 1);
    // These grants go to bike 0 whichever bike is being painted, and are simply written again on
    // each call.
    prefs().setInt(key(keys::kCheckBodyColor, 0, 1), 1);
    prefs().setInt(key(keys::kCheckWheelColor, 0, 1), 1);
}

// The most recently created screen takes over the reference.
void BikeCustomization::onCreate() {
    Instance = this;
}

// The authored colours must be read off the live materials before _SelectedCustomization paints
// over them; afterwards the factory look could no longer be recovered from there.
void BikeCustomization::onStart() {
    m_factoryPaint.clear();
    // A bike without a material still adds an entry, so position n keeps meaning bike n. Skipping
    // it would give every later bike its neighbour's paint.
    for (const BikesData& b : bike)
        m_factoryPaint.push_back(b.BikeMaterial ? b.BikeMaterial->color : engine::Color::black());
    m_factoryWheel.clear();
    for (const BikesWheelData& w : bikesWheelDatas)
        m_factoryWheel.push_back(w.WheelMaterial ? w.WheelMaterial->color : engine::Color::black());
    prefs().setInt(keys::kOneTime, 1);
    _setPlayerpref();
    _SelectedCustomization();
}

// The quoted names are separate from the C++ ones, so a member can be renamed without changing its
// registered name. The factory colours are left out because onStart collects them afresh.
void BikeCustomization::describe(engine::TypeBuilder<BikeCustomization>& t) {
    using C = BikeCustomization;
    t.field("bike", &C::bike)
        .field("bikesWheelDatas", &C::bikesWheelDatas)
        .field("BikeTexture", &C::BikeTexture)
        .field("_SelectedBodyTaxture", &C::_SelectedBodyTaxture)
        .field("_SelectedBodyColor", &C::_SelectedBodyColor)
        .field("_SelectedWheelColor", &C::_SelectedWheelColor)
        .field("TaxtureBuyButton", &C::TaxtureBuyButton)
        .field("ColorBuyButton", &C::ColorBuyButton)
        .field("WheelColorBuyButton", &C::WheelColorBuyButton)
        .field("notEnoughCoin", &C::notEnoughCoin)
        .field("IAP_CoinUI", &C::IAP_CoinUI)
        .field("LockImg", &C::LockImg)
        .field("BodyColorLockImg", &C::BodyColorLockImg)
        .field("WheelColorLockImg", &C::WheelColorLockImg)
        .field("bikeColorSelectedImage", &C::bikeColorSelectedImage)
        .field("bikeWheelSelectedImage", &C::bikeWheelSelectedImage)
        .field("bikeTaxtureSelectedImage", &C::bikeTaxtureSelectedImage)
        .field("SelectButton", &C::SelectButton);
    // Bindings must respect two ways of counting: for the third texture, SetTaxture takes 2 and
    // _CheckbodyTextureBuy takes 3, with the preview called first.
    t.op("SetTaxture", &C::SetTaxture)
        .op("_CheckbodyTextureBuy", &C::_CheckbodyTextureBuy)
        .op("SavebikeBodyTaxture", &C::SavebikeBodyTaxture)
        .op("BuyTaxture", &C::BuyTaxture)
        .op("LockImage", &C::LockImage)
        .op("selectedTaxture", &C::selectedTaxture)
        .op("SetColor", &C::SetColor)
        .op("_CheckbodyColorBuy", &C::_CheckbodyColorBuy)
        .op("SavebikeBodyColor", &C::SavebikeBodyColor)
        .op("BuyBodyColor", &C::BuyBodyColor)
        .op("LockBodyColorImage", &C::LockBodyColorImage)
        .op("selectedColor", &C::selectedColor)
        .op("SetWheelColor", &C::SetWheelColor)
        .op("_CheckWheelColorBuy", &C::_CheckWheelColorBuy)
        .op("SavebikeWheelColor", &C::SavebikeWheelColor)
        .op("BuyWheelColor", &C::BuyWheelColor)
        .op("LockWheelColorImage", &C::LockWheelColorImage)
        .op("selectedWheelColor", &C::selectedWheelColor)
        .op("_SelectedCustomization", &C::_SelectedCustomization)
        .op("_setPlayerpref", &C::_setPlayerpref);
}

// Hiding the panels on the way out means the next visit does not open on the category left
// showing.
void BikeCustomizationFalse::onDisable() {
    customization::hideAll(PanelList);
}

void BikeCustomizationFalse::describe(engine::TypeBuilder<BikeCustomizationFalse>& t) {
    t.field("PanelList", &BikeCustomizationFalse::PanelList);
}

} // namespace game
