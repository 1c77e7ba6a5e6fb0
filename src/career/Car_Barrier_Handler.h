#pragma once
// A road crossing ahead: the player's first arrival closes its barriers and sends the waiting cars off.
#include "engine/Engine.h"

namespace engine {
class Animator;
}

class Car_Barrier_Handler : public engine::Component {
  public:
    static constexpr const char* kParamCloseBarrier = "closeBarrier";

    engine::Ref<engine::Animator> anim1, anim2;
    engine::Ref<engine::GameObject> carProps;
    bool once = false;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<Car_Barrier_Handler>& t);
};
