#pragma once
#include "engine/Engine.h"

namespace Ardent::RailKit {

/// Data carried by track templates; the game reads none of it at run time.
class ArdentUtil : public engine::Component {
  public:
    engine::Ref<engine::GameObject> tilePrefab;
    bool isEmty = true;

    static void declare(engine::TypeBuilder<ArdentUtil>& t) {
        t.field("tilePrefab", &ArdentUtil::tilePrefab).field("isEmty", &ArdentUtil::isEmty);
    }
};

} // namespace Ardent::RailKit
