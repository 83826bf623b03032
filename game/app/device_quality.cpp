// The quality choice, the low-memory answer and the frame-rate holder. The quality level lives
// in the renderer and the choice in "Quality_Lvl"; the memory pick runs once per installation.
#include "game/app/device_quality.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/core/saved_state.h"

#include <string>

namespace game {

namespace {
constexpr int kLevels = 3;
}

// ---- quality -------------------------------------------------------------------------------------

void QualityButton::onEnable() {
    if (prefs().getInt("FirsttimeMemeoryCheck") == 0) {
        const int mb = engine::device_memory::systemMemoryMB();
        const int level = mb >= kHighFromMB ? 2 : mb >= kMediumFromMB ? 1 : 0;
        // The pick and its flag together, so a crash between them cannot pick again next start.
        auto saving = prefs().group();
        prefs().setInt("Quality_Lvl", level);
        prefs().setInt("FirsttimeMemeoryCheck", 1);
    }
    // Only 0-2 are ever written, but a damaged save may hold anything.
    applyLevel(savedIndex("Quality_Lvl", kLevels));
}

void QualityButton::QualitySettingMethod(int qualitySetingIndex) {
    if (qualitySetingIndex < 0 || qualitySetingIndex >= kLevels) return;
    applyLevel(qualitySetingIndex);
    prefs().setInt("Quality_Lvl", qualitySetingIndex);
}

void QualityButton::applyLevel(int level) {
    engine::Renderer::setQualityLevel(level);
    engine::log::info(std::to_string(engine::Renderer::qualityLevel()));
    OffAll();
    const auto at = static_cast<std::size_t>(level);
    if (at < ticks.size() && ticks[at]) ticks[at]->setActive(true);
}

void QualityButton::OffAll() {
    for (auto& tick : ticks)
        if (tick) tick->setActive(false);
}

void QualityButton::describe(engine::TypeBuilder<QualityButton>& t) {
    t.field("ticks", &QualityButton::ticks);
    t.op("QualitySettingMethod", &QualityButton::QualitySettingMethod).op("OffAll", &QualityButton::OffAll);
}

// ---- low memory ----------------------------------------------------------------------------------

void LowMemoryHandler::onEnable() {
    if (m_subscription == 0)
        m_subscription = engine::device_memory::subscribeLowMemory([this] { OnLowMemory(); });
}

void LowMemoryHandler::onDisable() {
    engine::device_memory::unsubscribeLowMemory(m_subscription);
    m_subscription = 0;
}

void LowMemoryHandler::OnLowMemory() {
    engine::log::warning("Low memory detected. Taking action to free up memory.");
    engine::device_memory::unloadUnusedAssets();
    // Set, not raised: a second warning leaves every texture at its second level.
    engine::Texture::globalMipmapLimit = 1;
}

void LowMemoryHandler::describe(engine::TypeBuilder<LowMemoryHandler>&) {}

// ---- frame rate ----------------------------------------------------------------------------------

void FPSSetter::update() {
    engine::time().targetFrameRate = TargetFPS;
}

void FPSSetter::describe(engine::TypeBuilder<FPSSetter>& t) {
    t.field("TargetFPS", &FPSSetter::TargetFPS);
}

} // namespace game
