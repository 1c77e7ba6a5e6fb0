#pragma once
// Hides the map objects it is given when it is created.
#include "engine/Engine.h"

class levelcompletemap : public engine::Component {
  public:
    engine::Ref<engine::GameObject> map1, map2, map3, map4, map5;

    void Awake() override;

    static void declare(engine::TypeBuilder<levelcompletemap>& t);
};
