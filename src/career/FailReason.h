#pragma once
// On a crash trigger: what the fail dialog tells the player about running into it (a buffer stop at the
// end of the wrong branch, the barrier of a pick-up stop, another train, a car).
#include "engine/Engine.h"

#include <string>

class FailReason : public engine::Component {
  public:
    std::string reason;

    static void declare(engine::TypeBuilder<FailReason>& t);
};
