/*
 * Recolours up to four tunnel materials as the player passes a trigger. Start() and the trigger
 * both go through paint(), and the last call decides the colour.
 */
#include "career/UnderGroundDetection.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"

void UnderGroundDetection::paint(engine::Color c) {
    // The materials are held by shared pointer, so the colour reaches every other holder too;
    // unset ones are skipped.
    for (auto* m : {&mountainTunnel, &subwayTunnel1, &subwayTunnel2, &cityTunnel})
        if (*m) (*m)->color = c;
}

void UnderGroundDetection::Start() {
    // Clears a grey that an earlier run may have left on the shared materials.
    paint({1, 1, 1, 1});
}

void UnderGroundDetection::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->compareTag(Gameplay_Script_Handler::kTagPlayer)) return;
    paint(isGoingUnderGround ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1});
}

void UnderGroundDetection::declare(engine::TypeBuilder<UnderGroundDetection>& t) {
    t.field("isGoingUnderGround", &UnderGroundDetection::isGoingUnderGround)
        .field("mountainTunnel", &UnderGroundDetection::mountainTunnel)
        .field("subwayTunnel1", &UnderGroundDetection::subwayTunnel1)
        .field("subwayTunnel2", &UnderGroundDetection::subwayTunnel2)
        .field("cityTunnel", &UnderGroundDetection::cityTunnel);
}

SY_COMPONENT(UnderGroundDetection);
