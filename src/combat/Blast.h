#pragma once
// A prop pushed up along its own up axis on every physics step for as long as it is active.
#include "engine/Engine.h"

namespace engine {
class Rigidbody;
}

class Blast : public engine::Component {
  public:
    float thrust = 0.0f;
    engine::Ref<engine::Rigidbody> rb;

    void Start() override;
    void FixedUpdate() override;

    static void declare(engine::TypeBuilder<Blast>& t);
};
