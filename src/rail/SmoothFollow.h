#pragma once
// Follow camera: behind and above its target, turning and rising smoothly.
#include "engine/Engine.h"

namespace Ardent::RailKit {

class SmoothFollow : public engine::Component {
  public:
    engine::Ref<engine::GameObject> target;
    float distance = 10.0f;
    float height = 5.0f;
    float rotationDamping = 0.0f;
    float heightDamping = 0.0f;
    /// @brief Height above the target while the target or the camera is under cover (a tunnel and its
    /// portals): low enough to pass under the portals' arches instead of through the hill over them.
    float coverHeight = 5.5f;

    /// @brief Seconds the camera takes to go over between its own height and the cover height.
    static constexpr float kCoverSeconds = 0.8f;

    void LateUpdate() override;

    static void declare(engine::TypeBuilder<SmoothFollow>& t);

  private:
    float cover_ = 0.0f; // 0 in the open, 1 under cover
};

} // namespace Ardent::RailKit
