/*
 * Shows the frame object while this component is enabled and hides it when disabled; an unset
 * frame is skipped.
 */
#include "career/BusMirror.h"

void BusMirror::OnEnable() {
    if (engine::GameObject* f = frame.get()) f->setActive(true);
}

void BusMirror::OnDisable() {
    if (engine::GameObject* f = frame.get()) f->setActive(false);
}

void BusMirror::declare(engine::TypeBuilder<BusMirror>& t) {
    t.field("frame", &BusMirror::frame);
}

SY_COMPONENT(BusMirror);
