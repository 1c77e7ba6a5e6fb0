#pragma once
// The two barriers of a level-crossing block: down when a locomotive enters, up again a few seconds later.
#include "engine/Engine.h"

#include <cstdint>

namespace engine {
class Animator;
}

namespace Ardent::RailKit {

class RkRailBarriersController : public engine::Component {
  public:
    enum class BarrierState : std::int32_t { isUp = 0, isDown = 1 };

    static constexpr const char* kTriggerGoUp = "goUp";
    static constexpr const char* kTriggerGoDown = "goDown";
    /// @brief Name of the timer that raises the barriers.
    static constexpr const char* kTimerUpBarrier = "upBarrier";
    /// @brief Seconds the barriers stay down: a train with wagons needs longer to clear the road.
    static constexpr float kHoldWithWagons = 5.0f;
    static constexpr float kHoldWithoutWagons = 3.0f;
    /// @brief Seconds between looks at the crossing while a train still stands on it after the hold.
    static constexpr float kRecheck = 0.1f;

    BarrierState barrierState = BarrierState::isUp;
    engine::Ref<engine::Animator> barrierAnim_1;
    engine::Ref<engine::Animator> barrierAnim_2;

    RkRailBarriersController();

    /// @brief Lowers both barriers and schedules their raise (each call schedules its own).
    void animateBarrier(bool hasWagon);
    /// @brief Lowers both barriers for a locomotive one block away (unless they are down already) and
    /// schedules a raise, which waits until that train has come and gone.
    void closeAhead(bool hasWagon);
    /// @brief Raises the barriers if they are down and no train is on the crossing or heading into it
    /// from the block before; otherwise looks again shortly.
    void upBarrier();

    static void declare(engine::TypeBuilder<RkRailBarriersController>& t);

  private:
    static void fire(const engine::Ref<engine::Animator>& a, int hash);

    int goUp_1_Hash = 0;
    int goDown_1_Hash = 0;
    int goUp_2_Hash = 0;
    int goDown_2_Hash = 0;
};

} // namespace Ardent::RailKit
