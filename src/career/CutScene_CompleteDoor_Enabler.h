#pragma once
// Sits on the first station's opening animation: its last event shows the door button.
#include "engine/Engine.h"

class CutScene_CompleteDoor_Enabler : public engine::Component {
  public:
    void doorEnabler();

    static void declare(engine::TypeBuilder<CutScene_CompleteDoor_Enabler>& t);
};
