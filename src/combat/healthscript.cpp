/*
 * Keeps a hit-point count that TakeDamage lowers until Death marks the object dead and turns its
 * box into a trigger. Awake must run first, as it fills the count and finds the box.
 */
#include "combat/healthscript.h"

#include "engine/physics/Physics.h"

void healthscript::Awake() {
    boxCollider = getComponent<engine::BoxCollider>();
    currenthealth = startingHealth;
}

void healthscript::Update() {
    if (isFired) transform().translate(-transform().forward() * fireSpeed * engine::Time::deltaTime());
}

void healthscript::TakeDamage(int amount, engine::Vec3) {
    if (isDead) return;
    // From 100, two hits of 60 leave 40 and then -20; the second calls Death, and later hits are
    // ignored.
    currenthealth -= amount;
    if (currenthealth <= 0) Death();
}

void healthscript::Death() {
    isDead = true;
    if (engine::BoxCollider* b = boxCollider.get()) b->setIsTrigger(true);
}

void healthscript::declare(engine::TypeBuilder<healthscript>& t) {
    t.field("startingHealth", &healthscript::startingHealth)
        .field("currenthealth", &healthscript::currenthealth)
        .field("fireSpeed", &healthscript::fireSpeed)
        .field("boxCollider", &healthscript::boxCollider)
        .field("isFired", &healthscript::isFired)
        .field("isDead", &healthscript::isDead);
    t.handler("Death", &healthscript::Death);
}

SY_COMPONENT(healthscript);
