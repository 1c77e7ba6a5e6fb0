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

    void LateUpdate() override;

    static void declare(engine::TypeBuilder<SmoothFollow>& t);
};

} // namespace Ardent::RailKit
