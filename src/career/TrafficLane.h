#pragma once
// The oncoming lane of a bus level's road: a closed loop of points the traffic drives round, in the
// space of the lane's object. The cars on it keep their distance from one another by it.
#include "engine/Engine.h"

#include <vector>

class TrafficCar;

class TrafficLane : public engine::Component {
  public:
    std::vector<engine::Vec3> points;

    /// @brief Length of the loop in world units; 0 without at least two points.
    float length() const;
    /// @brief World position on the loop `metres` from its first point (any distance: it wraps round).
    engine::Vec3 pointAt(float metres) const;
    /// @brief Unit direction of travel (in the plane) at `metres`.
    engine::Vec3 directionAt(float metres) const;
    /// @brief Wraps a distance into [0, length).
    float wrap(float metres) const;

    void join(TrafficCar* car);
    const std::vector<engine::Ref<TrafficCar>>& cars() const { return cars_; }

    static void declare(engine::TypeBuilder<TrafficLane>& t);

  private:
    void measure() const;
    mutable std::vector<float> sums_; // distance from the first point to each point, and the loop's length
    std::vector<engine::Ref<TrafficCar>> cars_;
};
