#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-9f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: any right vector perpendicular to forward will do.
        r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kRight, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: images of +X, +Y, +Z
    return glm::normalize(glm::quat_cast(m));
}

Quat fromEuler(Vec3 d) {
    Vec3 rad = glm::radians(d);
    Quat qx = glm::angleAxis(rad.x, kRight);
    Quat qy = glm::angleAxis(rad.y, kUp);
    Quat qz = glm::angleAxis(rad.z, kForward);
    return qy * qx * qz;
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f - 1e-4f) a = 0.0f;
    return a;
}

Vec3 toEuler(const Quat& q) {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    float c = glm::dot(a, b);
    Quat to = b;
    if (c < 0.0f) { // the short way round
        c = -c;
        to = -b;
    }
    // For turns under about 3.6 degrees the normalised straight blend stays within a millionth of a
    // radian of the arc, and turning things a little each step is what slerp is called for most.
    if (c > 0.9995f) return glm::normalize(a + (to - a) * t);
    const float angle = std::acos(c);
    const float s = std::sin(angle);
    return glm::normalize((std::sin((1.0f - t) * angle) * a + std::sin(t * angle) * to) / s);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float lerpAngle(float a, float b, float t) {
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return a + delta * clamp01(t);
}

} // namespace engine::math
