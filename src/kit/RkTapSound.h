#pragma once
// The "tap" template's sound: plays its source once and removes its object when the clip is over, so
// a click leaves nothing behind.
#include "engine/Engine.h"

namespace Ardent::RailKit {

class RkTapSound : public engine::Component {
  public:
    void Start() override;
};

} // namespace Ardent::RailKit
