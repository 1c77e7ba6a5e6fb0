#pragma once
// The end of another train's run: each of its cars that reaches this volume is taken away.
#include "engine/Engine.h"

class NPC_TrainDeactivator : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<NPC_TrainDeactivator>& t);
};
