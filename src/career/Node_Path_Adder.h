#pragma once
// A node skip: half a second after the player first enters, its walker heads for the node after the one it
// was making for.
#include "engine/Engine.h"

class Node_Path_Adder : public engine::Component {
  public:
    static constexpr double kDelay = 0.5;
    bool once = false;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<Node_Path_Adder>& t);

  private:
    engine::Routine skip(engine::Ref<engine::GameObject> who);
};
