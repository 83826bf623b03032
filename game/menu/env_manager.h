// The showroom carousel: a next-bike button shows the bikes on show one after another and moves
// the camera's follow point onto the bike shown, at the height of its collision box centre.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/registry_fwd.h"
#include "kits/bike/bike_camera.h"

#include <vector>

namespace game {

class EnvManager : public engine::Component {
public:
    /// The showroom bikes in carousel order; each carries a box collider, and the one holding
    /// the follow point a child named "Follow".
    std::vector<engine::Ref<engine::SceneObject>> Bike;
    engine::Ref<engine::SceneObject> Camera;
    int CurrentBike = 0;
    engine::Ref<engine::SceneObject> CurrentVehicle;
    /// The registered carousel (a reference of the instance, not a static).
    engine::Ref<EnvManager> EnvManagerIns;
    engine::Ref<engine::SceneObject> PreviousBike;
    engine::Ref<engine::SceneObject> FollowPoint;
    /// Added once to the follow point's world position when CarChange is set.
    engine::Vec3 OffsetPosition;
    bool CarChange = false;

    void NextBike();

    void onCreate() override;
    void lateUpdate() override;

    static void describe(engine::TypeBuilder<EnvManager>& t);

private:
    /// CurrentBike checked against the list (brought to 0 with a warning when outside it); -1
    /// with a warning when there are no bikes.
    int shownIndex();

    /// The kit's camera look; nothing here reads it.
    engine::Ref<kits::bike::BikeCamera> perfectMouseLook;
};

} // namespace game
