/*
 * Deactivates whichever object tagged as a train wagon enters this trigger; other colliders, the
 * player's included, pass without effect.
 */
#include "career/NPC_TrainDeactivator.h"

#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

void NPC_TrainDeactivator::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->compareTag(Ardent::RailKit::SplineWalker::kTagTrainVagon)) return;
    other->gameObject()->setActive(false);
}

void NPC_TrainDeactivator::declare(engine::TypeBuilder<NPC_TrainDeactivator>&) {}

SY_COMPONENT(NPC_TrainDeactivator);
