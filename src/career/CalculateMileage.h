#pragma once
// The locomotive's mileage meter: distance driven x 0.05, shown while driving.
#include "engine/Engine.h"

class CalculateMileage : public engine::Component {
  public:
    static constexpr float kMileagePerUnit = 0.05f;

    float mileageCalculated = 0.0f;
    engine::Vec3 lastPosition{0.0f};

    void Start() override;
    void FixedUpdate() override;

    static void declare(engine::TypeBuilder<CalculateMileage>& t);
};
