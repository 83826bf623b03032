// Shared riding helpers.
#include "game/ride/scene_helpers.h"

#include "kits/bike/bike_controller.h"

namespace game::ride {

engine::Rigidbody* bikeBody(engine::SceneObject* bike) {
    if (!bike) return nullptr;
    // A controller whose rigidbody() is null does not end the search; the object's own Rigidbody
    // is tried next.
    if (auto* controller = bike->getComponent<kits::bike::BikeController>())
        if (engine::Rigidbody* rb = controller->rigidbody()) return rb;
    return bike->getComponent<engine::Rigidbody>();
}

} // namespace game::ride
