/*
 * Checks every frame and switches its own object off once the Pause object is active in the
 * hierarchy.
 */
#include "career/HideHealthbarAtpause.h"

void HideHealthbarAtpause::Update() {
    if (Pause && Pause->activeInHierarchy()) gameObject()->setActive(false);
}

void HideHealthbarAtpause::declare(engine::TypeBuilder<HideHealthbarAtpause>& t) {
    t.field("Pause", &HideHealthbarAtpause::Pause);
}

SY_COMPONENT(HideHealthbarAtpause);
