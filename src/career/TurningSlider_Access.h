#pragma once
// A junction trigger: its own tag says which way it serves ("Turn Right", "Turn Left", "Straight"). A
// locomotive entering it while the steering bar is held that way moves, with its wagons, onto newPath.
#include "engine/Engine.h"

namespace Ardent::RailKit {
class pathNodes;
}

class TurningSlider_Access : public engine::Component {
  public:
    static constexpr const char* kTagTurnRight = "Turn Right";
    static constexpr const char* kTagTurnLeft = "Turn Left";
    static constexpr const char* kTagStraight = "Straight";

    engine::Ref<Ardent::RailKit::pathNodes> newPath;

    void OnTriggerEnter(engine::Collider* other) override;

    /// @brief Whether a steering value takes the direction the trigger's tag names.
    static bool steersThisWay(const std::string& tag, float steering);

    static void declare(engine::TypeBuilder<TurningSlider_Access>& t);
};
