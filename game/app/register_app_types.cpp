// Registration of the scene-flow components. Each type lists its fields and operations next to
// its class (scene_flow.cpp, interface_effects.cpp, device_quality.cpp).
#include "game/app/register_app_types.h"

#include "engine/core/registry.h"
#include "game/app/device_quality.h"
#include "game/app/interface_effects.h"
#include "game/app/save_notice.h"
#include "game/app/scene_flow.h"

namespace game {

// Each quoted string is the key by which scenes and bindings name the component, separate from the
// C++ class name. Renaming a class therefore leaves its string alone, or content using the old
// name no longer finds it. A new scene-flow component needs its own line here as well as a
// describe().
void registerAppTypes() {
    engine::registerComponent<SplashScreen>("SplashScreen");
    engine::registerComponent<CutScene>("CutScene");
    engine::registerComponent<Fader>("Fader");
    engine::registerComponent<DoNotDestroyOnLoad>("DoNotDestroyOnLoad");
    engine::registerComponent<TypeWriterEffect>("TypeWriterEffect");
    engine::registerComponent<WallArrowAnimation>("WallArrowAnimation");
    engine::registerComponent<arrowMovement>("arrowMovement");
    engine::registerComponent<CallBackMethodCall>("CallBackMethodCall");
    engine::registerComponent<NoCoins>("NoCoins");
    // The class adds no behaviour in play, but its name still has to be known for a scene carrying
    // the marker.
    engine::registerComponent<DrawGizmo>("DrawGizmo");
    engine::registerComponent<CountUp>("CountUp");
    engine::registerComponent<SaveNotice>("SaveNotice");
    engine::registerComponent<AutoDisableElement>("AutoDisableElement");
    engine::registerComponent<QualityButton>("QualityButton");
    engine::registerComponent<LowMemoryHandler>("LowMemoryHandler");
    engine::registerComponent<FPSSetter>("FPSSetter");
}

} // namespace game
