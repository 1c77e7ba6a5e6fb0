/*
 * Drives a signal from trigger entries, with forSignals choosing which of two roles this volume
 * plays. In one role the player sets aspect 1 and activates the other train; in the other a
 * passing wagon sets aspect 2.
 */
#include "career/Signal_Identifier_EventManager.h"

#include "career/Gameplay_Script_Handler.h"
#include "career/Signal_Identifier.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

namespace {
void setAspect(engine::GameObject* signal, int aspect) {
    if (!signal) return;
    if (auto* s = signal->getComponent<Signal_Identifier>()) s->changeSignal_Light(aspect);
}
} // namespace

void Signal_Identifier_EventManager::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* o = other->gameObject();
    if (o->compareTag(Gameplay_Script_Handler::kTagPlayer) && forSignals) {
        setAspect(signal.get(), 1);
        if (otherTrain) otherTrain->setActive(true);
        return;
    }
    if (o->compareTag(Ardent::RailKit::SplineWalker::kTagTrainVagon) && !forSignals && signal) {
        auto* w = o->getComponent<Ardent::RailKit::SplineWalker>();
        // Earlier wagons carry the same tag, so the isLastVagon flag is what holds the signal
        // until the whole train has reached this volume.
        if (w && w->isLastVagon) setAspect(signal.get(), 2);
    }
}

void Signal_Identifier_EventManager::declare(engine::TypeBuilder<Signal_Identifier_EventManager>& t) {
    t.field("signal", &Signal_Identifier_EventManager::signal)
        .field("otherTrain", &Signal_Identifier_EventManager::otherTrain)
        .field("forSignals", &Signal_Identifier_EventManager::forSignals);
}

SY_COMPONENT(Signal_Identifier_EventManager);
