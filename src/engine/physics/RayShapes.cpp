#include "engine/physics/RayShapes.h"

#include <cmath>

namespace engine::detail {

namespace {

// Rays that start this close to a surface count as starting on it.
constexpr float kSurface = 1e-5f;

bool rayBox(Vec3 h, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    float enter = -INFINITY, exit = INFINITY;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        float s = -1.0f; // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > enter) {
            enter = t1;
            axis = i;
            sign = s;
        }
        exit = std::min(exit, t2);
    }
    // Entering behind the origin means the origin is inside (or on a face, leaving).
    if (axis < 0 || enter > exit || enter < -kSurface || exit <= 0.0f) return false;
    t = std::max(enter, 0.0f);
    normal = Vec3(0.0f);
    normal[axis] = sign;
    return true;
}

// Entry into a sphere of radius r at c from an origin outside it; false if it starts inside or leaves.
bool raySphere(Vec3 c, float r, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    Vec3 m = o - c;
    float b = glm::dot(m, d);
    float dist = glm::length(m);
    if (dist < r - kSurface || b >= 0.0f) return false;
    float disc = b * b - (dist * dist - r * r);
    if (disc < 0.0f) return false;
    t = std::max(-b - std::sqrt(disc), 0.0f);
    Vec3 p = m + d * t;
    float len = glm::length(p);
    normal = len > 0.0f ? p / len : -d;
    return true;
}

bool rayCapsule(float r, float hh, int axis, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    Vec3 a(0.0f);
    a[axis] = 1.0f;
    // Origin against the core segment: inside, on the surface, or outside.
    float along = glm::clamp(glm::dot(o, a), -hh, hh);
    Vec3 off = o - a * along;
    float dist = glm::length(off);
    if (dist < r - kSurface) return false;
    if (dist <= r + kSurface) {
        Vec3 out = dist > 0.0f ? off / dist : -d;
        if (glm::dot(d, out) >= 0.0f) return false;
        t = 0.0f;
        normal = out;
        return true;
    }
    // Outside: the first entry into the union of the cylinder and the two end spheres.
    bool hit = false;
    float best = INFINITY;
    Vec3 bestNormal(0.0f);
    Vec3 op = o - a * glm::dot(o, a), dp = d - a * glm::dot(d, a);
    float A = glm::dot(dp, dp), B = glm::dot(op, dp), C = glm::dot(op, op) - r * r;
    if (A > 1e-12f) {
        float disc = B * B - A * C;
        if (disc >= 0.0f) {
            float tc = (-B - std::sqrt(disc)) / A;
            if (tc >= 0.0f) {
                Vec3 p = o + d * tc;
                float y = glm::dot(p, a);
                if (std::abs(y) <= hh) {
                    hit = true;
                    best = tc;
                    bestNormal = glm::normalize(p - a * y);
                }
            }
        }
    }
    for (float end : {-hh, hh}) {
        float ts;
        Vec3 n;
        if (raySphere(a * end, r, o, d, ts, n) && ts < best) {
            hit = true;
            best = ts;
            bestNormal = n;
        }
    }
    if (!hit) return false;
    t = best;
    normal = bestNormal;
    return true;
}

bool rayRect(Vec3 h, Vec3 o, Vec3 d, float& t, Vec3& normal) {
    if (std::abs(d.z) < 1e-12f) return false;
    float tp = -o.z / d.z;
    if (tp < -kSurface) return false;
    tp = std::max(tp, 0.0f);
    Vec3 p = o + d * tp;
    if (std::abs(p.x) > h.x || std::abs(p.y) > h.y) return false;
    t = tp;
    normal = Vec3(0.0f, 0.0f, d.z > 0.0f ? -1.0f : 1.0f);
    return true;
}

} // namespace

bool rayShape(const ColliderShape& s, Vec3 o, Vec3 d, float maxDistance, float& t, Vec3& normal) {
    bool hit = false;
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        hit = rayBox(s.halfExtents, o, d, t, normal);
        break;
    case ColliderShape::Kind::Sphere:
        hit = raySphere(Vec3(0.0f), s.radius, o, d, t, normal);
        break;
    case ColliderShape::Kind::Capsule:
        hit = rayCapsule(s.radius, s.halfHeight, s.axis, o, d, t, normal);
        break;
    case ColliderShape::Kind::Rect:
        hit = rayRect(s.halfExtents, o, d, t, normal);
        break;
    }
    return hit && t <= maxDistance;
}

} // namespace engine::detail
