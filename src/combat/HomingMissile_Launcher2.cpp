/*
 * Steers a missile at a target and blows it up on contact. Start() finds the target's holder once
 * by tag, Update() turns towards the holder's first child and moves on, and the trigger ends the
 * flight.
 */
#include "combat/HomingMissile_Launcher2.h"

#include "combat/CombatNames.h"
#include "engine/physics/Physics.h"

using engine::GameObject;

void HomingMissile_Launcher2::Start() {
    player = GameObject::findWithTag(combat_names::kTagBulletPlayer);
    if (GameObject* p = player.get()) engine::log(p->name());
}

void HomingMissile_Launcher2::Update() {
    GameObject* p = player.get();
    // Without a holder or a child to aim at, the missile stays where it is.
    if (!p || p->transform().childCount() == 0) return;
    // Read each frame, so the aim follows whichever child is first.
    check = p->transform().child(0);
    transform().lookAt(check->transform().position());
    transform().translate(transform().forward() * static_cast<float>(velocity + 2));
}

void HomingMissile_Launcher2::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject() || !other->gameObject()->compareTag(combat_names::kTagPlayer)) return;
    if (GameObject* e = explosion.get()) {
        GameObject* blast = engine::instantiate(e, transform().position(), transform().rotation());
        // The blast is a separate object with its own timed removal, so it outlives the missile.
        engine::destroy(blast, kBlastSeconds);
    }
    engine::destroy(gameObject());
}

void HomingMissile_Launcher2::declare(engine::TypeBuilder<HomingMissile_Launcher2>& t) {
    t.field("velocity", &HomingMissile_Launcher2::velocity)
        .field("player", &HomingMissile_Launcher2::player)
        .field("explosion", &HomingMissile_Launcher2::explosion)
        .field("nozzle", &HomingMissile_Launcher2::nozzle)
        .field("firestart", &HomingMissile_Launcher2::firestart)
        .field("check", &HomingMissile_Launcher2::check);
}

SY_COMPONENT(HomingMissile_Launcher2);
