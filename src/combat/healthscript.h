#pragma once
// A simple health for targets: damage takes it down, and at 0 the target dies and its box stops being
// solid. While fired it slides backwards.
#include "engine/Engine.h"

namespace engine {
class BoxCollider;
}

class healthscript : public engine::Component {
  public:
    int startingHealth = 100;
    int currenthealth = 0;
    float fireSpeed = 2.5f;
    engine::Ref<engine::BoxCollider> boxCollider;
    bool isFired = false;
    bool isDead = false;

    void Awake() override;
    void Update() override;
    /// @param hitPoint where the hit landed (not used)
    void TakeDamage(int amount, engine::Vec3 hitPoint);
    void Death();

    static void declare(engine::TypeBuilder<healthscript>& t);
};
