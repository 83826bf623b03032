// The showroom carousel. An authored list may be empty or its start index
// wrong, and a bike may lack its "Follow" child: each is one warning, never an index past a list.
#include "game/menu/env_manager.h"

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"

#include <string>

namespace game {

namespace {

// Looks at direct children only, in child order, and passes over one already marked for
// destruction, so a dying child of the same name is never returned. A null parent gives null,
// which lets NextBike pass a bike reference that may be empty without testing it first.
engine::SceneObject* childNamed(engine::SceneObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (engine::SceneObject* c = parent->child(i); c->name == name && !c->destroyRequested()) return c;
    return nullptr;
}

} // namespace

// The correction is written back to CurrentBike, so the warning does not repeat on the next call.
// With 3 bikes, 2 is kept while 3 or -1 becomes 0.
int EnvManager::shownIndex() {
    const int count = static_cast<int>(Bike.size());
    if (count == 0) {
        engine::log::warning("EnvManager: there are no showroom bikes");
        return -1;
    }
    if (CurrentBike < 0 || CurrentBike >= count) {
        engine::log::warning("EnvManager: CurrentBike " + engine::format::integer(CurrentBike) +
                             " is not one of the " + engine::format::integer(count) + " bikes; using 0");
        CurrentBike = 0;
    }
    return CurrentBike;
}

void EnvManager::onCreate() {
    // An authored reference to another carousel retires that one; one to this carousel itself
    // must not make it destroy itself.
    if (EnvManager* other = EnvManagerIns.get(); other && other != this) world().destroy(other);
    EnvManagerIns = this;
    if (Bike.empty()) return; // warned when the button is pressed
    // The index cannot be -1 here, because the empty list has already returned.
    PreviousBike = Bike[static_cast<std::size_t>(shownIndex())];
}

// Steps the carousel by one and then carries the follow point across. Every bike is hidden first,
// not just the one shown, so a scene authored with several bikes active still ends with only the
// new one visible.
void EnvManager::NextBike() {
    const int shown = shownIndex();
    if (shown < 0) return;
    for (const auto& bike : Bike)
        if (engine::SceneObject* b = bike.get()) b->setActive(false);
    // Must be taken before CurrentBike moves on: the follow point is looked for under the bike
    // being left.
    PreviousBike = Bike[static_cast<std::size_t>(shown)];
    // Wraps at the end: with 3 bikes the index runs 0, 1, 2, 0. With a single bike it stays 0, and
    // the follow point is put back on the same bike.
    CurrentBike = CurrentBike < static_cast<int>(Bike.size()) - 1 ? CurrentBike + 1 : 0;
    engine::log::info("Current Bike Index=>" + engine::format::integer(CurrentBike));
    CurrentVehicle = Bike[static_cast<std::size_t>(CurrentBike)];
    engine::SceneObject* vehicle = CurrentVehicle.get();
    if (vehicle) vehicle->setActive(true);

    const EnvManager* first = world().findObjectOfType<EnvManager>();
    engine::SceneObject* follow = childNamed((first ? first : this)->PreviousBike.get(), "Follow");
    // By now the index has moved and the old bike is hidden; returning here only leaves
    // FollowPoint and its parent as they were. An empty reference in the list for the new bike
    // ends here too.
    if (!follow || !vehicle) {
        engine::log::warning(
            "EnvManager: the bike shown before has no \"Follow\" child; the follow point stays");
        return;
    }
    FollowPoint = follow;
    follow->setParent(nullptr);
    follow->setParent(vehicle);
    const auto* box = vehicle->getComponent<engine::BoxCollider>();
    // Position and rotation are both set afresh in the new bike's space, so nothing of the old
    // bike's placement carries over. Without a box collider the point sits at the bike's origin.
    follow->setLocalPosition({0, box ? box->center.y : 0, 0});
    follow->setLocalRotation(engine::Quat::identity());
}

// The flag is cleared before the follow point is tested, so a request made while there is none is
// dropped, not kept for later. Each new request adds the offset again on top of the last, until
// NextBike sets the local position anew.
void EnvManager::lateUpdate() {
    if (!CarChange) return;
    CarChange = false;
    if (engine::SceneObject* follow = FollowPoint.get())
        follow->setPosition(follow->position() + OffsetPosition);
}

void EnvManager::describe(engine::TypeBuilder<EnvManager>& t) {
    t.field("Bike", &EnvManager::Bike)
        .field("Camera", &EnvManager::Camera)
        .field("CurrentBike", &EnvManager::CurrentBike)
        .field("perfectMouseLook", &EnvManager::perfectMouseLook)
        .field("CurrentVehicle", &EnvManager::CurrentVehicle)
        .field("EnvManagerIns", &EnvManager::EnvManagerIns)
        .field("PreviousBike", &EnvManager::PreviousBike)
        .field("FollowPoint", &EnvManager::FollowPoint)
        .field("OffsetPosition", &EnvManager::OffsetPosition)
        .field("CarChange", &EnvManager::CarChange)
        .op("NextBike", &EnvManager::NextBike);
}

} // namespace game
