/*
 * Pushes its own rigidbody along the object's current up axis, so a tilted prop is driven sideways
 * too.
 */
#include "combat/Blast.h"

#include "engine/physics/Physics.h"

void Blast::Start() {
    rb = getComponent<engine::Rigidbody>();
}

void Blast::FixedUpdate() {
    if (engine::Rigidbody* r = rb.get()) r->addForce(transform().up() * thrust);
}

void Blast::declare(engine::TypeBuilder<Blast>& t) {
    t.field("thrust", &Blast::thrust).field("rb", &Blast::rb);
}

SY_COMPONENT(Blast);
