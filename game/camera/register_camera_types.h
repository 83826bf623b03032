// Registration of the camera components: the follow camera, the orbit camera with its touch pad,
// and the turn-around view.
#pragma once

namespace game {

void registerCameraTypes();

} // namespace game
