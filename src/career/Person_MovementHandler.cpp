/*
 * Sets a group's child objects walking, or hides them, when its handlers are called. Start has to
 * run first: until it has counted the children, totalPersons is 0 by default and both handlers do
 * nothing.
 */
#include "career/Person_MovementHandler.h"

#include "engine/anim/Animation.h"

void Person_MovementHandler::Start() {
    totalPersons = transform().childCount();
}

void Person_MovementHandler::initalize_Movement() {
    // The smaller count keeps the index valid if children have left since Start: with 5 counted
    // and 3 remaining, only 0 to 2 are visited.
    const int n = std::min(totalPersons, transform().childCount());
    for (int i = 0; i < n; ++i) {
        engine::GameObject* person = transform().child(i);
        if (auto* anim = person->getComponent<engine::Animator>()) anim->SetBool(kIsWalking, true);
        if (auto* mover = person->getComponent<engine::WaypointMover>()) mover->setEnabled(true);
    }
}

void Person_MovementHandler::disableAll() {
    const int n = std::min(totalPersons, transform().childCount());
    for (int i = 0; i < n; ++i)
        transform().child(i)->setActive(false);
}

void Person_MovementHandler::declare(engine::TypeBuilder<Person_MovementHandler>& t) {
    t.field("totalPersons", &Person_MovementHandler::totalPersons);
    t.handler("initalize_Movement", &Person_MovementHandler::initalize_Movement)
        .handler("disableAll", &Person_MovementHandler::disableAll);
}

SY_COMPONENT(Person_MovementHandler);
