/*
 * A one-shot trigger: the first collider tagged as the player closes both barriers and enables the
 * movers of the cars under carProps. The once flag makes later entries do nothing.
 */
#include "career/Car_Barrier_Handler.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/anim/Animator.h"
#include "engine/anim/WaypointMover.h"
#include "engine/physics/Physics.h"

void Car_Barrier_Handler::OnTriggerEnter(engine::Collider* other) {
    if (once || !other || !other->gameObject()->compareTag(Gameplay_Script_Handler::kTagPlayer)) return;
    once = true;
    for (auto* a : {anim1.get(), anim2.get()})
        if (a) a->SetBool(kParamCloseBarrier, true);
    // Without a car group the barriers still close. Only direct children carrying a mover are
    // started.
    if (!carProps) return;
    for (engine::GameObject* car : carProps->transform().children())
        if (auto* m = car->getComponent<engine::WaypointMover>()) m->setEnabled(true);
}

void Car_Barrier_Handler::declare(engine::TypeBuilder<Car_Barrier_Handler>& t) {
    t.field("anim1", &Car_Barrier_Handler::anim1)
        .field("anim2", &Car_Barrier_Handler::anim2)
        .field("carProps", &Car_Barrier_Handler::carProps)
        .field("once", &Car_Barrier_Handler::once);
}

SY_COMPONENT(Car_Barrier_Handler);
