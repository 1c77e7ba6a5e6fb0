#pragma once
// A stretch of line under cover (a tunnel with its portals and the approaches to them): the follow camera
// keeps under the roof while its target or the camera itself is within reach of it.
#include "engine/Engine.h"

#include <vector>

namespace Ardent::RailKit {

class CameraCover : public engine::Component {
  public:
    /// @brief The covered centre line, in the space of the cover's object.
    std::vector<engine::Vec3> points;
    /// @brief Flat distance from the centre line within which a point counts as under cover; the stretch
    /// ends square at its first and last points.
    float radius = 12.0f;

    /// @brief True if an active cover reaches the point (heights are not compared).
    static bool covers(engine::Vec3 p);
    /// @brief True if some cover is active at all.
    static bool any();

    void OnEnable() override;
    void OnDisable() override;

    static void declare(engine::TypeBuilder<CameraCover>& t);

  private:
    bool reaches(engine::Vec3 p) const;
    void forget();
};

} // namespace Ardent::RailKit
