#include "rail/RkRailBarriersController.h"

#include "engine/anim/Animator.h"
#include "rail/SplineWalker.h"

namespace Ardent::RailKit {

RkRailBarriersController::RkRailBarriersController()
    : goUp_1_Hash(engine::Animator::StringToHash(kTriggerGoUp)),
      goDown_1_Hash(engine::Animator::StringToHash(kTriggerGoDown)),
      goUp_2_Hash(engine::Animator::StringToHash(kTriggerGoUp)),
      goDown_2_Hash(engine::Animator::StringToHash(kTriggerGoDown)) {}

void RkRailBarriersController::fire(const engine::Ref<engine::Animator>& a, int hash) {
    if (engine::Animator* animator = a.get()) animator->SetTrigger(hash);
}

void RkRailBarriersController::animateBarrier(bool hasWagon) {
    fire(barrierAnim_1, goDown_1_Hash);
    fire(barrierAnim_2, goDown_2_Hash);
    barrierState = BarrierState::isDown;
    // Every call schedules its own raise; the first one due lifts the barriers, later ones find them up.
    Invoke(kTimerUpBarrier, hasWagon ? kHoldWithWagons : kHoldWithoutWagons);
}

void RkRailBarriersController::closeAhead(bool hasWagon) {
    if (barrierState == BarrierState::isDown) return;
    animateBarrier(hasWagon);
}

void RkRailBarriersController::upBarrier() {
    if (barrierState != BarrierState::isDown) return;
    // A slow or long train is still on the road when the hold ends, or one closing in stands before it:
    // the barriers wait for its last vehicle.
    engine::GameObject* block = gameObject()->root();
    if (SplineWalker::isBlockUnderTrain(block) || SplineWalker::isBlockAhead(block)) {
        if (!IsInvoking(kTimerUpBarrier)) Invoke(kTimerUpBarrier, kRecheck);
        return;
    }
    fire(barrierAnim_1, goUp_1_Hash);
    fire(barrierAnim_2, goUp_2_Hash);
    barrierState = BarrierState::isUp;
}

void RkRailBarriersController::declare(engine::TypeBuilder<RkRailBarriersController>& t) {
    t.field("barrierState", &RkRailBarriersController::barrierState)
        .field("barrierAnim_1", &RkRailBarriersController::barrierAnim_1)
        .field("barrierAnim_2", &RkRailBarriersController::barrierAnim_2)
        .field("goUp_1_Hash", &RkRailBarriersController::goUp_1_Hash)
        .field("goDown_1_Hash", &RkRailBarriersController::goDown_1_Hash)
        .field("goUp_2_Hash", &RkRailBarriersController::goUp_2_Hash)
        .field("goDown_2_Hash", &RkRailBarriersController::goDown_2_Hash);
    t.handler(kTimerUpBarrier, &RkRailBarriersController::upBarrier);
}

SY_COMPONENT(RkRailBarriersController);

} // namespace Ardent::RailKit
