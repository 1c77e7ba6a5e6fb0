#pragma once
// The gun's coming out or going in: each time this object is switched on, the gun it names moves from
// where it stands to its end place over a few seconds, easing in and out, and then holds there.
#include "engine/Engine.h"

class GunSwing : public engine::Component {
  public:
    engine::Ref<engine::GameObject> gun;
    /// @brief The gun's local position at the end of the move.
    engine::Vec3 to{0.0f};
    /// @brief The gun's scale at the end of the move (it folds small to fit under its hatch).
    float toScale = 1.0f;
    float seconds = 1.0f;

    void OnEnable() override;
    void Update() override;

    static void declare(engine::TypeBuilder<GunSwing>& t);

  private:
    engine::Vec3 from_{0.0f};
    float fromScale_ = 1.0f;
    float elapsed_ = 0.0f;
    bool moving_ = false;
};
