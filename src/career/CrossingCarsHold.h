#pragma once
// The cars waiting at a career level crossing: once sent off they drive up to the lowered arms and wait
// there, one behind the other, and go over only when the barriers are up again and the arms have risen.
#include "engine/Engine.h"

#include <vector>

namespace Ardent::RailKit {
class RkRailBarriersController;
}

class CrossingCarsHold : public engine::Component {
  public:
    engine::Ref<Ardent::RailKit::RkRailBarriersController> barriers;
    /// @brief Distance before the crossing's middle, along the road, where the first car waits.
    float stopLine = 9.0f;
    /// @brief Distance between the waiting cars.
    float gap = 10.0f;
    /// @brief Seconds the barriers must have been up before the cars go: the arms' swing.
    static constexpr float kArmsUp = 1.6f;

    void FixedUpdate() override;

    static void declare(engine::TypeBuilder<CrossingCarsHold>& t);

  private:
    std::vector<bool> held_;
    float upFor_ = 0.0f;
};
