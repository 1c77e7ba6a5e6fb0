#include "platform/gl/Culling.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace platform::gl {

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

} // namespace platform::gl
