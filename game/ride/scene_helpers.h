// Small helpers the riding components share: finding the rigid body that carries a bike (its
// controller's, else the object's own).
#pragma once

#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

namespace game::ride {

/// The body a bike rides on: its BikeController's rigid body, else one on the object; null if none.
engine::Rigidbody* bikeBody(engine::SceneObject* bike);

} // namespace game::ride
