// Adapting the game to the phone it runs on: the settings panel's graphics-quality choice (first
// picked from the device's memory), the answer to the system's low-memory warning, and the
// application's target frame rate.
#pragma once

#include "engine/core/component.h"
#include "engine/core/device_memory.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"

#include <vector>

namespace game {

/// Low, medium and high (the renderer's levels 0, 1, 2), one tick mark per option.
class QualityButton : public engine::Component {
public:
    /// The device memory, in megabytes, from which the first run picks each level.
    static constexpr int kMediumFromMB = 3000;
    static constexpr int kHighFromMB = 4000;

    std::vector<engine::Ref<engine::SceneObject>> ticks;

    void onEnable() override;
    /// Bound to the options with 0, 1 and 2; any other index is ignored.
    void QualitySettingMethod(int qualitySetingIndex);
    void OffAll();

    static void describe(engine::TypeBuilder<QualityButton>& t);

private:
    void applyLevel(int level);
};

/// Frees what it can when the system runs short of memory: unused assets, and every texture
/// drawn from its second mip level for the rest of the run.
class LowMemoryHandler : public engine::Component {
public:
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<LowMemoryHandler>& t);

private:
    void OnLowMemory();
    engine::device_memory::Subscription m_subscription = 0;
};

/// Holds the application's target frame rate at the authored value.
class FPSSetter : public engine::Component {
public:
    int TargetFPS = 60;

    void update() override;

    static void describe(engine::TypeBuilder<FPSSetter>& t);
};

} // namespace game
