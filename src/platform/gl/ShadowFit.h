#pragma once
// Where the sun's shadow maps look: each one covers a slice of the camera's view (from one distance to
// another) with a square just large enough to hold it whatever way the camera turns, so its texels keep
// their size; the square moves in whole texels, so still shadows do not crawl as the camera moves. No GL
// needed.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform::gl {

/// @brief A perspective camera as the shadows need it.
struct ShadowCamera {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0}; // unit, at right angles
    float fieldOfView = 60;                                  // vertical, degrees
    float aspect = 16.0f / 9.0f;
};

struct ShadowCascade {
    /// @brief World to the map's clip space (-1..1 in x, y and z; z grows along the sun's light).
    glm::mat4 viewProj{1.0f};
    /// @brief World size of one texel: how far receivers are pushed out along their normal.
    float texelWorld = 0;
};

/// @brief The map covering the view from depth nearDepth to farDepth, for light travelling along
/// sunDirection; casters up to behindDistance beyond the slice towards the sun still cast into it.
ShadowCascade fitShadowCascade(const ShadowCamera& cam, float nearDepth, float farDepth,
                               glm::vec3 sunDirection, int mapSize, float behindDistance);

} // namespace platform::gl
