#pragma once
// A wagon's doorway: a passenger who walks into it has boarded and leaves the scene.
#include "engine/Engine.h"

class DisablePerson_TrainEvent : public engine::Component {
  public:
    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<DisablePerson_TrainEvent>& t);
};
