#pragma once
// On a load the train carries: once it touches the ground the run has failed, and the fail dialog shows
// at once.
#include "engine/Engine.h"

class Gameplay_Script_Handler;

class CargoFallScript : public engine::Component {
  public:
    static constexpr const char* kTagGround = "Terren";
    static constexpr const char* kFailReason = "The cargo fell off: take the curves slower.";

    engine::Ref<Gameplay_Script_Handler> gph;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<CargoFallScript>& t);
};
