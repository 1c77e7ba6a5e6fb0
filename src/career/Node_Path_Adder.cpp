/*
 * Moves the player's walker on by one extra waypoint, half a second after the player enters. The
 * flag and the disabled box collider keep the skip to a single use, since a second one would pass
 * over another node.
 */
#include "career/Node_Path_Adder.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

void Node_Path_Adder::OnTriggerEnter(engine::Collider* other) {
    if (once || !other || !other->gameObject()->compareTag(Gameplay_Script_Handler::kTagPlayer)) return;
    once = true;
    if (auto* box = gameObject()->getComponent<engine::BoxCollider>()) box->setEnabled(false);
    StartCoroutine(skip(other->gameObject()));
}

engine::Routine Node_Path_Adder::skip(engine::Ref<engine::GameObject> who) {
    co_await engine::seconds(kDelay);
    // The object may have been destroyed during the wait, so the reference is tested again.
    if (!who) co_return;
    if (auto* w = who->getComponent<Ardent::RailKit::SplineWalker>()) w->currentWayPoint += 1;
}

void Node_Path_Adder::declare(engine::TypeBuilder<Node_Path_Adder>& t) {
    t.field("once", &Node_Path_Adder::once);
}

SY_COMPONENT(Node_Path_Adder);
