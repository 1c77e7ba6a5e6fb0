#pragma once
#include "engine/Engine.h"

namespace Ardent::RailKit {

/// On an HQD road block: the groups of optional scenery that the road's options stand for.
class DataOnTrackPrefab : public engine::Component {
  public:
    engine::Ref<engine::GameObject> HQDTrackProps;
    engine::Ref<engine::GameObject> HQDTrackLamps;
    engine::Ref<engine::GameObject> HQDTrackTrafficLight;

    static void declare(engine::TypeBuilder<DataOnTrackPrefab>& t) {
        t.field("HQDTrackProps", &DataOnTrackPrefab::HQDTrackProps)
            .field("HQDTrackLamps", &DataOnTrackPrefab::HQDTrackLamps)
            .field("HQDTrackTrafficLight", &DataOnTrackPrefab::HQDTrackTrafficLight);
    }
};

} // namespace Ardent::RailKit
