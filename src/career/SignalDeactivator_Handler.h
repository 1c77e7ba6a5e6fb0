#pragma once
// Past the signal: the player's arrival takes the signal away.
#include "engine/Engine.h"

class SignalDeactivator_Handler : public engine::Component {
  public:
    engine::Ref<engine::GameObject> signalToDeactivator;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<SignalDeactivator_Handler>& t);
};
