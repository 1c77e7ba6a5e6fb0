#pragma once
// The road of a bus level: its centre line as a closed loop of points, and how far either side of it
// the road surface reaches.
#include "engine/Engine.h"

#include <vector>

class BusRoute : public engine::Component {
  public:
    std::vector<engine::Vec3> points;
    float halfWidth = 4.5f;

    /// @brief The nearest point of the centre line to p (in the plane), in world space; false without a line.
    bool nearest(engine::Vec3 p, engine::Vec3& onLine) const;
    /// @brief The same, with the direction of the centre line there (unit, in the plane, the way the points
    /// run).
    bool nearest(engine::Vec3 p, engine::Vec3& onLine, engine::Vec3& along) const;

    static void declare(engine::TypeBuilder<BusRoute>& t);
};
