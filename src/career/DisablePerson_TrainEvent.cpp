/*
 * Deactivates an object that enters the trigger, but only if the object itself carries a
 * WaypointMover; anything else passes without effect.
 */
#include "career/DisablePerson_TrainEvent.h"

#include "engine/anim/Animation.h"
#include "engine/physics/Physics.h"

void DisablePerson_TrainEvent::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* who = other ? other->gameObject() : nullptr;
    if (who && who->getComponent<engine::WaypointMover>()) who->setActive(false);
}

void DisablePerson_TrainEvent::declare(engine::TypeBuilder<DisablePerson_TrainEvent>&) {}

SY_COMPONENT(DisablePerson_TrainEvent);
