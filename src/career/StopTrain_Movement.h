#pragma once
// A volume carried by another train's locomotive: when the player runs into it both trains stand (the
// player's only until the next speed tick sets its speed from the slider again).
#include "engine/Engine.h"

class StopTrain_Movement : public engine::Component {
  public:
    engine::Ref<engine::GameObject> trainEngine;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<StopTrain_Movement>& t);
};
