#include "rail/CameraCover.h"

#include <algorithm>

#include <glm/glm.hpp>

namespace Ardent::RailKit {

namespace {

std::vector<engine::Ref<CameraCover>>& active() {
    static std::vector<engine::Ref<CameraCover>> list;
    return list;
}

float flatDistance2ToSegment(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
    const glm::vec2 q(p.x, p.z), u(a.x, a.z), v(b.x, b.z);
    const glm::vec2 ab = v - u;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(q - u, ab) / len2, 0.0f, 1.0f) : 0.0f;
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
    for (size_t i = 1; i < points.size(); ++i) {
        const engine::Vec3 b = t.transformPoint(points[i]);
        if (flatDistance2ToSegment(p, a, b) <= r2) return true;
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
