#pragma once
// A signal beside the line: two lamp children, 0 (the aspect a released train runs under) and 1.
#include "engine/Engine.h"

class Signal_Identifier : public engine::Component {
  public:
    /// @brief Aspect 1 lights lamp 0, aspect 2 lights lamp 1; other values change nothing.
    void changeSignal_Light(int temp);

    static void declare(engine::TypeBuilder<Signal_Identifier>& t);
};
