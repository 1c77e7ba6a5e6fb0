#pragma once
// Draws a polyline of constant width (beams, aiming lines), facing the camera.
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"

#include <vector>

namespace engine {

class LineRenderer : public Component {
  public:
    std::vector<Vec3> points;
    /// @brief Points are world positions; false: local to the object.
    bool useWorldSpace = true;
    float width = 0.1f;
    Color color{1, 1, 1, 1};
    /// @brief Joins the last point back to the first.
    bool loop = false;

    int positionCount() const { return static_cast<int>(points.size()); }
    /// @brief Sets a point, growing the list if needed.
    void setPosition(int index, Vec3 p);
    /// @brief Points in world space, whichever space they are stored in.
    std::vector<Vec3> worldPoints() const;

    /// @brief Enabled line renderers on active objects, in the order they were enabled.
    static std::vector<LineRenderer*> all();

    void OnEnable() override;
    void OnDisable() override;
    static void declare(TypeBuilder<LineRenderer>& t);
};

} // namespace engine
