#pragma once
// A signal's trigger pair: the one with forSignals clears the signal and releases the other train when the
// player arrives; the one without sets it back once that train's last wagon has passed.
#include "engine/Engine.h"

class Signal_Identifier_EventManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> signal;
    engine::Ref<engine::GameObject> otherTrain;
    bool forSignals = false;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<Signal_Identifier_EventManager>& t);
};
