#include "rail/CameraCover.h"

#include <algorithm>

#include <glm/glm.hpp>

namespace Ardent::RailKit {

namespace {

std::vector<engine::Ref<CameraCover>>& active() {
    static std::vector<engine::Ref<CameraCover>> list;
    return list;
}

// Squared flat distance from p to the segment; < 0 where p lies beyond an open end (before a of the first
// segment, past b of the last), so the stretch ends square across the line instead of a radius further on.
float flatDistance2ToSegment(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b, bool openStart = false,
                             bool openEnd = false) {
    const glm::vec2 q(p.x, p.z), u(a.x, a.z), v(b.x, b.z);
    const glm::vec2 ab = v - u;
    const float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-8f ? glm::dot(q - u, ab) / len2 : 0.0f;
    if ((openStart && t < 0.0f) || (openEnd && t > 1.0f)) return -1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::vec2 d = q - (u + ab * t);
    return glm::dot(d, d);
}

} // namespace

bool CameraCover::reaches(engine::Vec3 p) const {
    const float r2 = radius * radius;
    const engine::Transform& t = transform();
    if (points.size() == 1)
        return flatDistance2ToSegment(p, t.transformPoint(points[0]), t.transformPoint(points[0])) <= r2;
    engine::Vec3 a = points.empty() ? engine::Vec3(0.0f) : t.transformPoint(points[0]);
    // The stretch's two ends are where the cover starts and stops, not a radius before and after them: past
    // the way out the camera must be free to rise as soon as it is clear of the portal.
    for (size_t i = 1; i < points.size(); ++i) {
        const engine::Vec3 b = t.transformPoint(points[i]);
        const float d2 = flatDistance2ToSegment(p, a, b, i == 1, i + 1 == points.size());
        if (d2 >= 0.0f && d2 <= r2) return true;
        a = b;
    }
    return false;
}

bool CameraCover::covers(engine::Vec3 p) {
    for (const auto& r : active())
        if (const CameraCover* c = r.get(); c && c->reaches(p)) return true;
    return false;
}

bool CameraCover::any() {
    return !active().empty();
}

// Drops this cover and any that are gone from the list.
void CameraCover::forget() {
    auto& list = active();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return !r || r.get() == this; }),
               list.end());
}

void CameraCover::OnEnable() {
    forget();
    active().emplace_back(this);
}

void CameraCover::OnDisable() {
    forget();
}

void CameraCover::declare(engine::TypeBuilder<CameraCover>& t) {
    t.field("points", &CameraCover::points).field("radius", &CameraCover::radius);
}

SY_COMPONENT(CameraCover);

} // namespace Ardent::RailKit
