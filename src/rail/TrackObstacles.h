#pragma once
// What a locomotive looks out for along the line ahead: every rail vehicle and the road car.
#include "engine/Engine.h"

#include <vector>

namespace Ardent::RailKit {

class TrackObstacles {
  public:
    struct Obstacle {
        engine::Ref<engine::GameObject> object;
        /// The train it belongs to (its locomotive's object), or the object itself for the car.
        const engine::GameObject* train = nullptr;
        /// Half the size of its body box: x across, y up, z along its heading.
        engine::Vec3 halfSize{1.5f, 2.0f, 4.8f};
    };

    /// @brief Registers an active vehicle; its body box is the first box collider in it or below.
    static void add(engine::GameObject* object, const engine::GameObject* train);
    /// @brief Forgets a vehicle (disabled or destroyed).
    static void remove(const engine::GameObject* object);
    /// @brief The vehicles registered and still alive.
    static const std::vector<Obstacle>& all();
};

} // namespace Ardent::RailKit
