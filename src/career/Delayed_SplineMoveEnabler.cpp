/*
 * Starts a coroutine that waits kDelay seconds and then enables the WaypointMover on the same
 * object, or logs the object's path if it has none.
 */
#include "career/Delayed_SplineMoveEnabler.h"

#include "engine/anim/WaypointMover.h"

void Delayed_SplineMoveEnabler::Start() {
    StartCoroutine(enableLater());
}

engine::Routine Delayed_SplineMoveEnabler::enableLater() {
    co_await engine::seconds(kDelay);
    if (auto* m = gameObject()->getComponent<engine::WaypointMover>())
        m->setEnabled(true);
    else
        engine::logf("Delayed_SplineMoveEnabler: '", gameObject()->path(), "' has no path mover");
}

void Delayed_SplineMoveEnabler::declare(engine::TypeBuilder<Delayed_SplineMoveEnabler>&) {}

SY_COMPONENT(Delayed_SplineMoveEnabler);
