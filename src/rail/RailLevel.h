#pragma once
// The level a train drives in, as the walker sees it: the path the player's locomotive starts on and the
// display its speed goes to. The career's level controller is one; outside the career there is none.
#include "engine/Engine.h"

namespace Ardent::RailKit {

class pathNodes;

class RailLevel : public engine::Component {
  public:
    /// @brief The level of the loaded scene, set by the level while it exists; none outside the career.
    static engine::Ref<RailLevel> active;

    /// @brief Start path of the level's train, read by the locomotive's walker while it is created.
    virtual pathNodes* levelStartPath() = 0;
    /// @brief The player's walker reports its speed here every physics step.
    virtual void displaySpeed(float speed) = 0;
};

} // namespace Ardent::RailKit
