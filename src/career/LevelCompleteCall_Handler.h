#pragma once
// Carried by every locomotive template. Holds no behaviour yet: the level's end (end zone, crashes) is
// not part of this build, so the locomotive carries the component and nothing acts on it.
#include "engine/Engine.h"

class LevelCompleteCall_Handler : public engine::Component {
  public:
    static void declare(engine::TypeBuilder<LevelCompleteCall_Handler>& t);
};
