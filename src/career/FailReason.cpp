/*
 * Registers the reason text under the field name "reason".
 */
#include "career/FailReason.h"

void FailReason::declare(engine::TypeBuilder<FailReason>& t) {
    t.field("reason", &FailReason::reason);
}

SY_COMPONENT(FailReason);
