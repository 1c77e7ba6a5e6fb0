/*
 * Deactivates the linked signal object when a collider tagged as the player enters the trigger.
 * Other colliders are ignored, and an unset link makes the trigger do nothing.
 */
#include "career/SignalDeactivator_Handler.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"

void SignalDeactivator_Handler::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->compareTag(Gameplay_Script_Handler::kTagPlayer)) return;
    if (signalToDeactivator) signalToDeactivator->setActive(false);
}

void SignalDeactivator_Handler::declare(engine::TypeBuilder<SignalDeactivator_Handler>& t) {
    t.field("signalToDeactivator", &SignalDeactivator_Handler::signalToDeactivator);
}

SY_COMPONENT(SignalDeactivator_Handler);
