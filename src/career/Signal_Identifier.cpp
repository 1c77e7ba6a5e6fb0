/*
 * Switches a signal between its two lamps, which are found by child order.
 */
#include "career/Signal_Identifier.h"

void Signal_Identifier::changeSignal_Light(int temp) {
    if (temp != 1 && temp != 2) return;
    engine::Transform& t = transform();
    if (t.childCount() < 2) {
        engine::logf("Signal_Identifier: '", gameObject()->path(), "' needs two lamps");
        return;
    }
    // Both lamps are set on each call, so exactly one is left on: aspect 2 turns child 0 off and
    // child 1 on.
    t.child(0)->setActive(temp == 1);
    t.child(1)->setActive(temp == 2);
}

void Signal_Identifier::declare(engine::TypeBuilder<Signal_Identifier>& t) {
    t.handler("changeSignal_Light", &Signal_Identifier::changeSignal_Light);
}

SY_COMPONENT(Signal_Identifier);
