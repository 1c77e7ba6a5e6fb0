/*
 * On contact with ground-tagged colliders, hands the game handler the fail reason and then
 * activates its fail dialog. Without a handler the contact is only logged.
 */
#include "career/CargoFallScript.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"

void CargoFallScript::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* hit = other ? other->gameObject() : nullptr;
    if (!hit || !hit->compareTag(kTagGround)) return;
    engine::log("level failed");
    if (Gameplay_Script_Handler* g = gph.get()) {
        g->setFailReason(kFailReason);
        if (engine::GameObject* dialog = g->level_fail.get()) dialog->setActive(true);
    }
}

void CargoFallScript::declare(engine::TypeBuilder<CargoFallScript>& t) {
    t.field("gph", &CargoFallScript::gph);
}

SY_COMPONENT(CargoFallScript);
