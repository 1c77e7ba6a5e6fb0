/*
 * Holds a polyline's points and hands them out in world space, while the enable and disable hooks
 * keep a shared list of active line renderers.
 */
#include "engine/render/LineRenderer.h"

#include "engine/render/HierarchyOrder.h"

namespace engine {
namespace {
detail::EnabledList<LineRenderer>& renderers() {
    static auto* list = new detail::EnabledList<LineRenderer>();
    return *list;
}
} // namespace

SY_COMPONENT(LineRenderer);

void LineRenderer::declare(TypeBuilder<LineRenderer>& t) {
    t.field("points", &LineRenderer::points)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("loop", &LineRenderer::loop);
}

void LineRenderer::setPosition(int index, Vec3 p) {
    if (index < 0) return;
    // New slots are filled with p: with 2 points, setting index 4 makes 5, and entries 2 and 3
    // also hold p until they are set themselves.
    if (static_cast<size_t>(index) >= points.size()) points.resize(static_cast<size_t>(index) + 1, p);
    points[static_cast<size_t>(index)] = p;
}

std::vector<Vec3> LineRenderer::worldPoints() const {
    if (useWorldSpace) return points;
    std::vector<Vec3> out;
    out.reserve(points.size());
    glm::mat4 m = transform().localToWorld();
    // The w of 1 makes the matrix's translation apply to the point.
    for (const Vec3& p : points)
        out.push_back(Vec3(m * Vec4(p, 1.0f)));
    return out;
}

void LineRenderer::OnEnable() {
    renderers().add(this);
}
void LineRenderer::OnDisable() {
    renderers().remove(this);
}
std::vector<LineRenderer*> LineRenderer::all() {
    return renderers().items();
}

} // namespace engine
