/*
 * Turns the sparks object off in Start and on at a collision; later collisions just set the same
 * state again.
 */
#include "combat/sparkstart.h"

#include "combat/Effects.h"
#include "engine/physics/Physics.h"

void sparkstart::Start() {
    combat_effects::setActive(sparks.get(), false);
}

void sparkstart::OnCollisionEnter(const engine::Collision&) {
    combat_effects::setActive(sparks.get(), true);
}

void sparkstart::declare(engine::TypeBuilder<sparkstart>& t) {
    t.field("sparks", &sparkstart::sparks);
}

SY_COMPONENT(sparkstart);
