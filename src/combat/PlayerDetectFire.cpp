/*
 * Switches the Fire object from trigger events, starting with it off. The three variants are
 * registered under their own names but inherit these methods, so a change here reaches all four.
 */
#include "combat/PlayerDetectFire.h"

#include "combat/Effects.h"

void PlayerDetectFire::Awake() {
    combat_effects::setActive(Fire.get(), false);
}

void PlayerDetectFire::OnTriggerEnter(engine::Collider*) {
    combat_effects::setActive(Fire.get(), true);
}

void PlayerDetectFire::OnTriggerExit(engine::Collider*) {
    combat_effects::setActive(Fire.get(), false);
}

void PlayerDetectFire::declare(engine::TypeBuilder<PlayerDetectFire>& t) {
    t.field("Fire", &PlayerDetectFire::Fire);
}

SY_COMPONENT(PlayerDetectFire);
SY_COMPONENT(PlayerDetectFire1);
SY_COMPONENT(PlayerDetectFire4_1);
SY_COMPONENT(PlayerDetectFire4_2);
