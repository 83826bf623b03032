// Registration of the services components. Each type lists its fields and operations next to its
// class (ads.cpp, commercial_ad.cpp, game_tracking.cpp, service_startup.cpp).
#include "game/services/register_services_types.h"

#include "engine/core/registry.h"
#include "game/services/ads.h"
#include "game/services/commercial_ad.h"
#include "game/services/game_tracking.h"
#include "game/services/service_startup.h"
#include "kits/ads/house_ad_screen.h"

namespace game {

void registerServicesTypes() {
    kits::ads::registerAdTypes();
    engine::registerComponent<AdsInitialization>("AdsInitialization");
    engine::registerComponent<AddImplimantation>("AddImplimantation");
    engine::registerComponent<CommercialAd>("CommercialAd");
    engine::registerComponent<GameTracking>("GameTracking");
    engine::registerComponent<AnalyticsInitialization>("AnalyticsInitialization");
    engine::registerComponent<SocialSdkInitialization>("SocialSdkInitialization");
}

} // namespace game
