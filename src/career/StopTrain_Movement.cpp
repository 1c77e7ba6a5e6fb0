/*
 * Sets the walker speeds of two trains to 0 when the player enters the trigger: the player's own
 * and that of this volume's parent object. The locomotives are halted first, then the wagons
 * through the lists held by their walkers.
 */
#include "career/StopTrain_Movement.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

using Ardent::RailKit::SplineWalker;

namespace {
void halt(engine::GameObject* g) {
    if (!g) return;
    if (auto* w = g->getComponent<SplineWalker>()) w->speed = 0;
}
} // namespace

// Takes the player from the level controller; without a controller, the trainEngine already set on
// the component stays.
void StopTrain_Movement::Start() {
    if (Gameplay_Script_Handler::gsh) trainEngine = Gameplay_Script_Handler::gsh->player;
}

void StopTrain_Movement::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->compareTag(Gameplay_Script_Handler::kTagPlayer)) return;
    engine::Transform* parent = transform().parent();
    engine::GameObject* npc = parent ? parent->gameObject() : nullptr;
    halt(trainEngine.get());
    halt(npc);
    auto* mine = trainEngine ? trainEngine->getComponent<SplineWalker>() : nullptr;
    auto* theirs = npc ? npc->getComponent<SplineWalker>() : nullptr;
    if (!mine) return;
    for (size_t i = 0; i < mine->allLocomotorVagonsList.size(); ++i) {
        halt(mine->allLocomotorVagonsList[i].get());
        // One index walks both wagon lists, so the other train's length is checked: with 4 and 2
        // wagons, indices 2 and 3 touch only the player's.
        if (theirs && i < theirs->allLocomotorVagonsList.size())
            halt(theirs->allLocomotorVagonsList[i].get());
    }
}

void StopTrain_Movement::declare(engine::TypeBuilder<StopTrain_Movement>& t) {
    t.field("trainEngine", &StopTrain_Movement::trainEngine);
}

SY_COMPONENT(StopTrain_Movement);
