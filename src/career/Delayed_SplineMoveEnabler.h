#pragma once
// A prop that sets off along its path twenty seconds after its level comes up.
#include "engine/Engine.h"

class Delayed_SplineMoveEnabler : public engine::Component {
  public:
    static constexpr double kDelay = 20.0;

    void Start() override;

    static void declare(engine::TypeBuilder<Delayed_SplineMoveEnabler>& t);

  private:
    engine::Routine enableLater();
};
