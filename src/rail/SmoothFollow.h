#pragma once
// Follow camera: behind and above its target, turning and rising smoothly.
#include "engine/Engine.h"

#include <vector>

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
    /// @brief Seconds the camera takes, once up again, to go from the train's way to behind its heading.
    static constexpr float kTrailSeconds = 3.0f;

    void LateUpdate() override;

    static void declare(engine::TypeBuilder<SmoothFollow>& t);

  private:
    void record(const engine::GameObject* t, engine::Vec3 p);
    engine::Vec3 behindOnTrail(engine::Vec3 targetPos, engine::Vec3 back) const;

    float cover_ = 0.0f;   // 0 in the open, 1 under cover
    float onTrail_ = 0.0f; // 1 on the train's way, 0 behind its heading
    // Where the target has been, oldest first, a little more than `distance` of it: down under cover the
    // camera stands on the target's own way, not off to the side of a bend where the hill is.
    std::vector<engine::Vec3> trail_;
    const engine::GameObject* trailOf_ = nullptr;
};

} // namespace Ardent::RailKit
