#pragma once
// Sparks that start at the prop's first collision (a thrown truck landing) and keep going.
#include "engine/Engine.h"

class sparkstart : public engine::Component {
  public:
    engine::Ref<engine::GameObject> sparks;

    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void declare(engine::TypeBuilder<sparkstart>& t);
};
