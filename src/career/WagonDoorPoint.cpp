/*
 * Keeps a point at a fixed offset from a vehicle, which is looked up afresh on each physics step,
 * so a changed player or wagon list is picked up by itself.
 */
#include "career/WagonDoorPoint.h"

#include "career/Gameplay_Script_Handler.h"
#include "rail/SplineWalker.h"

using engine::GameObject;

namespace {
GameObject* vehicleOf(int wagon) {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (!g) return nullptr;
    if (wagon < 0) return g->Bus.get();
    GameObject* p = g->player.get();
    auto* w = p ? p->getComponent<Ardent::RailKit::SplineWalker>() : nullptr;
    // An index past the last wagon gives null, and follow() then leaves the point where it is.
    if (!w || wagon >= static_cast<int>(w->allLocomotorVagonsList.size())) return nullptr;
    return w->allLocomotorVagonsList[static_cast<size_t>(wagon)].get();
}
} // namespace

bool WagonDoorPoint::follow() {
    GameObject* v = vehicleOf(wagon);
    if (!v) return false;
    const engine::Transform& t = v->transform();
    engine::Vec3 p = t.position() + t.right() * lateral + t.forward() * along;
    // Height is absolute and replaces the vehicle's own; lateral -1.5 and along 4 mean 1.5 left
    // and 4 ahead.
    p.y = height;
    transform().setPosition(p);
    return true;
}

void WagonDoorPoint::FixedUpdate() {
    follow();
}

void WagonDoorPoint::declare(engine::TypeBuilder<WagonDoorPoint>& t) {
    t.field("wagon", &WagonDoorPoint::wagon)
        .field("lateral", &WagonDoorPoint::lateral)
        .field("along", &WagonDoorPoint::along)
        .field("height", &WagonDoorPoint::height);
}

SY_COMPONENT(WagonDoorPoint);
