#include "platform/gl/ShadowFit.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace platform::gl {

ShadowCascade fitShadowCascade(const ShadowCamera& cam, float nearDepth, float farDepth,
                               glm::vec3 sunDirection, int mapSize, float behindDistance) {
    // The light's own axes: z along the light, x and y across it.
    glm::vec3 f = glm::normalize(sunDirection);
    glm::vec3 helper = std::abs(f.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 r = glm::normalize(glm::cross(helper, f));
    glm::vec3 u = glm::cross(f, r);

    // The smallest sphere through the slice's near and far corners: its centre lies on the view's axis.
    const float tanV = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    const float t2 = tanV * tanV * (1.0f + cam.aspect * cam.aspect); // (corner's reach / depth)^2
    const float n = std::max(nearDepth, 0.0f), fa = std::max(farDepth, n + 1e-3f);
    float c = (fa + n) * (1.0f + t2) * 0.5f;
    float radius;
    if (c >= fa) {
        c = fa;
        radius = fa * std::sqrt(t2);
    } else {
        radius = std::sqrt((c - n) * (c - n) + n * n * t2);
    }
    radius = std::max(radius, 1e-3f);
    const glm::vec3 center = cam.eye + cam.forward * c;

    // Centre in light space, moved onto the texel grid; one texel to spare on each side, as the move
    // takes the square up to a texel off the sphere's centre.
    const float size = static_cast<float>(std::max(mapSize, 4));
    radius *= size / (size - 2.0f);
    const float texel = 2.0f * radius / size;
    float cx = glm::dot(center, r), cy = glm::dot(center, u), cz = glm::dot(center, f);
    cx = std::floor(cx / texel) * texel;
    cy = std::floor(cy / texel) * texel;
    const float zNear = cz - radius - std::max(behindDistance, 0.0f), zFar = cz + radius;

    // Rows of the matrix: x, y and z of light space, scaled and moved to -1..1.
    glm::mat4 m(0.0f);
    auto row = [&m](int i, glm::vec3 axis, float scale, float offset) {
        m[0][i] = axis.x * scale;
        m[1][i] = axis.y * scale;
        m[2][i] = axis.z * scale;
        m[3][i] = offset;
    };
    row(0, r, 1.0f / radius, -cx / radius);
    row(1, u, 1.0f / radius, -cy / radius);
    const float zs = 2.0f / (zFar - zNear);
    row(2, f, zs, -(zNear + zFar) / (zFar - zNear));
    m[3][3] = 1.0f;
    ShadowCascade out;
    out.viewProj = m;
    out.texelWorld = texel;
    return out;
}

} // namespace platform::gl
