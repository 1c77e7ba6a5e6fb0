#pragma once
#include "engine/Engine.h"

namespace Ardent::RailKit {

/// A grid cell of the builder: remembers whether a track part stands in it.
class RkOnCreateBaseController : public engine::Component {
  public:
    bool isEmpty = true;

    static void declare(engine::TypeBuilder<RkOnCreateBaseController>& t) {
        t.field("isEmpty", &RkOnCreateBaseController::isEmpty);
    }
};

} // namespace Ardent::RailKit
