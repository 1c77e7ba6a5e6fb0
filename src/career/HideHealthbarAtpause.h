#pragma once
// The health bar goes away for good once the pause dialog has been up.
#include "engine/Engine.h"

class HideHealthbarAtpause : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Pause;

    void Update() override;

    static void declare(engine::TypeBuilder<HideHealthbarAtpause>& t);
};
