#include "career/TurningSlider_Access.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"
#include "rail/pathNodes.h"

using Ardent::RailKit::SplineWalker;

bool TurningSlider_Access::steersThisWay(const std::string& tag, float steering) {
    if (tag == kTagTurnRight) return steering > 0.5f;
    if (tag == kTagTurnLeft) return steering < 0.5f;
    // The bar rests at exactly 0.5, so only a released bar goes straight on.
    if (tag == kTagStraight) return steering == 0.5f;
    return false;
}

void TurningSlider_Access::OnTriggerEnter(engine::Collider* other) {
    if (!other || !newPath) return;
    auto* loco = other->gameObject()->getComponent<SplineWalker>();
    if (!loco || !loco->isLocomotor) return;
    auto* gsh = Gameplay_Script_Handler::gsh.get();
    const float steering = gsh && gsh->_hud ? gsh->_hud->steeringValue() : 0.5f;
    if (!steersThisWay(gameObject()->tag(), steering)) return;
    newPath->gameObject()->setActive(true);
    auto take = [this](SplineWalker* w) {
        // A path the walker already lists keeps its own entry: overwriting entry 0 would lose the path
        // there, and a train coming back to it later would be sent onto this junction's path instead.
        const std::int32_t idx = newPath->idx;
        if (idx >= 0 && static_cast<size_t>(idx) < w->_pathNodes.size() &&
            w->_pathNodes[static_cast<size_t>(idx)].get() == newPath.get()) {
            w->currentPathNode = idx;
        } else {
            if (w->_pathNodes.empty())
                w->_pathNodes.push_back(newPath);
            else
                w->_pathNodes[0] = newPath;
            w->currentPathNode = 0;
        }
        w->currentWayPoint = 0;
    };
    take(loco);
    for (auto& car : loco->allLocomotorVagonsList)
        if (car)
            if (auto* w = car->getComponent<SplineWalker>()) take(w);
    loco->tmpPN = newPath;
}

void TurningSlider_Access::declare(engine::TypeBuilder<TurningSlider_Access>& t) {
    t.field("newPath", &TurningSlider_Access::newPath);
}

SY_COMPONENT(TurningSlider_Access);
