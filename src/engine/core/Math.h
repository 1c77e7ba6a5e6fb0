#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// @brief RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// The world is left-handed as in the classic engines: +X right, +Y up, +Z forward.
namespace math {
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

/// @brief Rotation that turns +Z onto forward with +Y as close to up as possible.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);
/// @brief Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat fromEuler(Vec3 degrees);
/// @brief Euler angles in degrees (each 0..360) of a rotation; inverse of fromEuler.
Vec3 toEuler(const Quat& q);
/// @brief Spherical interpolation, t clamped to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
/// @brief Moves current toward target by at most maxDelta, landing exactly on it when nearer.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
/// @brief Interpolates between angles in degrees the short way round.
float lerpAngle(float a, float b, float t);
float clamp01(float v);
} // namespace math

} // namespace engine
