// Registration of the scene-flow components. Each type lists its fields and operations next to
// its class (scene_flow.cpp).
#include "game/app/register_app_types.h"

#include "engine/core/registry.h"
#include "game/app/device_quality.h"
#include "game/app/scene_flow.h"

namespace game {

void registerAppTypes() {
    engine::registerComponent<SplashScreen>("SplashScreen");
    engine::registerComponent<CutScene>("CutScene");
    engine::registerComponent<Fader>("Fader");
    engine::registerComponent<DoNotDestroyOnLoad>("DoNotDestroyOnLoad");
    engine::registerComponent<QualityButton>("QualityButton");
    engine::registerComponent<LowMemoryHandler>("LowMemoryHandler");
    engine::registerComponent<FPSSetter>("FPSSetter");
}

} // namespace game
