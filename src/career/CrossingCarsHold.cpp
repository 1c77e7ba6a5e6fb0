/*
 * Stops cars at a crossing by disabling their movers while it counts as closed, and enables them
 * again once it has been clear long enough. Each car has its own waiting place, measured along its
 * path relative to the barriers.
 */
#include "career/CrossingCarsHold.h"

#include "engine/anim/WaypointMover.h"
#include "rail/RkRailBarriersController.h"
#include "rail/SplineWalker.h"

#include <glm/glm.hpp>

using Ardent::RailKit::RkRailBarriersController;
using Ardent::RailKit::SplineWalker;

void CrossingCarsHold::FixedUpdate() {
    RkRailBarriersController* b = barriers.get();
    if (!b) return;
    const bool down = b->barrierState == RkRailBarriersController::BarrierState::isDown ||
                      SplineWalker::isBlockUnderTrain(b->gameObject()->root());
    // Any step with the barrier down or a train on the block restarts the count, so cars go only
    // after kArmsUp seconds of unbroken clearance.
    upFor_ = down ? 0.0f : upFor_ + engine::Time::fixedDeltaTime();
    const bool closed = upFor_ < kArmsUp;
    const engine::Vec3 centre = b->transform().position();
    const auto cars = transform().children();
    // Flags go by child index, so the order of the children must not change while cars are held.
    if (held_.size() < cars.size()) held_.resize(cars.size(), false);
    int queue = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        auto* mover = cars[i]->getComponent<engine::WaypointMover>();
        if (!mover) continue;
        // Counted before any other check, so cars that have left still keep their number and the
        // places behind them don't shift.
        const int place = queue++;
        if (held_[i]) {
            if (!closed) {
                held_[i] = false;
                mover->setEnabled(true);
            }
            continue;
        }
        // Not sent off yet (or already gone): nothing to hold.
        if (!mover->enabled() || !closed) continue;
        const auto pts = mover->points();
        if (pts.size() < 2) continue;
        engine::Vec3 way = pts.back()->transform().position() - pts.front()->transform().position();
        way.y = 0.0f;
        // A path that ends where it began has no direction to normalize.
        if (glm::dot(way, way) < 1e-6f) continue;
        way = glm::normalize(way);
        engine::Vec3 at = cars[i]->transform().position() - centre;
        at.y = 0.0f;
        const float along = glm::dot(at, way);
        // Negative means before the crossing. With stopLine 8 and gap 6, the third car waits at
        // -20 and is caught between -20.5 and -19.
        const float waitAt = -(stopLine + gap * static_cast<float>(place));
        // Caught on reaching its place; a car already over the line finishes crossing.
        if (along >= waitAt - 0.5f && along <= waitAt + 1.0f) {
            held_[i] = true;
            mover->setEnabled(false);
        }
    }
}

void CrossingCarsHold::declare(engine::TypeBuilder<CrossingCarsHold>& t) {
    t.field("barriers", &CrossingCarsHold::barriers)
        .field("stopLine", &CrossingCarsHold::stopLine)
        .field("gap", &CrossingCarsHold::gap);
}

SY_COMPONENT(CrossingCarsHold);
