/*
 * Projects a point onto each segment of a closed loop, in the XZ plane, and keeps the closest
 * foot. The shorter overload runs the longer one and drops the direction.
 */
#include "career/BusRoute.h"

#include <cmath>
#include <glm/glm.hpp>

bool BusRoute::nearest(engine::Vec3 p, engine::Vec3& onLine) const {
    engine::Vec3 along;
    return nearest(p, onLine, along);
}

bool BusRoute::nearest(engine::Vec3 p, engine::Vec3& onLine, engine::Vec3& along) const {
    const size_t n = points.size();
    if (n < 2) return false;
    float best = -1.0f;
    for (size_t i = 0; i < n; ++i) {
        const engine::Vec3 a = transform().transformPoint(points[i]);
        const engine::Vec3 b = transform().transformPoint(points[(i + 1) % n]);
        const glm::vec2 a2{a.x, a.z}, b2{b.x, b.z}, p2{p.x, p.z};
        const glm::vec2 ab = b2 - a2;
        const float len2 = glm::dot(ab, ab);
        // The clamp keeps the foot between the segment's ends, and a repeated point gives t = 0
        // instead of a division by zero. With a (0,0), b (10,0), p (4,3): t = 40/100 = 0.4, d = 9.
        const float t = len2 > 0.0f ? glm::clamp(glm::dot(p2 - a2, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec2 q = a2 + ab * t;
        const float d = glm::dot(p2 - q, p2 - q);
        if (best < 0.0f || d < best) {
            best = d;
            onLine = {q.x, a.y + (b.y - a.y) * t, q.y};
            const glm::vec2 dir = len2 > 0.0f ? ab / std::sqrt(len2) : glm::vec2{0.0f, 1.0f};
            along = {dir.x, 0.0f, dir.y};
        }
    }
    return true;
}

void BusRoute::declare(engine::TypeBuilder<BusRoute>& t) {
    t.field("points", &BusRoute::points).field("halfWidth", &BusRoute::halfWidth);
}

SY_COMPONENT(BusRoute);
