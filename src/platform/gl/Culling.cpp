#include "platform/gl/Culling.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace platform::gl {

namespace {
// Thinner than this, wider both ways than that, its underside no higher than this over the ground (y 0).
constexpr float kSlabThickness = 0.35f, kSlabWidth = 4.0f, kSlabGround = 0.05f;
} // namespace

ViewVolume viewVolume(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward, float drawDistance) {
    ViewVolume v;
    // Each plane is a sum or difference of the matrix's last row and one of the others.
    glm::mat4 t = glm::transpose(viewProj);
    v.planes[0] = t[3] + t[0];
    v.planes[1] = t[3] - t[0];
    v.planes[2] = t[3] + t[1];
    v.planes[3] = t[3] - t[1];
    v.planes[4] = t[3] + t[2];
    v.planes[5] = t[3] - t[2];
    for (glm::vec4& p : v.planes) {
        float len = glm::length(glm::vec3(p));
        if (len > 0) p /= len;
    }
    v.eye = eye;
    float len = glm::length(forward);
    v.forward = len > 0 ? forward / len : glm::vec3(0, 0, 1);
    v.drawDistance = drawDistance;
    return v;
}

bool mayBeSeen(const ViewVolume& v, glm::vec3 center, float radius) {
    for (const glm::vec4& p : v.planes)
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
    if (v.drawDistance > 0 && glm::dot(center - v.eye, v.forward) - radius > v.drawDistance) return false;
    return true;
}

// Its only shadow is a strip as wide as it is thick along its edges, mostly onto the next slab, yet in
// the sun's map it covers whole rows of texels.
bool isGroundSlab(glm::vec3 boxMin, glm::vec3 boxMax, const glm::mat4& model) {
    const glm::vec3 half = (boxMax - boxMin) * 0.5f;
    glm::vec3 extent(0.0f); // half size of the world-space box around it
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            extent[r] += std::abs(model[k][r]) * half[k];
    const float bottom = (model * glm::vec4((boxMin + boxMax) * 0.5f, 1.0f)).y - extent.y;
    return extent.y * 2.0f < kSlabThickness && std::min(extent.x, extent.z) * 2.0f > kSlabWidth &&
           bottom < kSlabGround;
}

} // namespace platform::gl
