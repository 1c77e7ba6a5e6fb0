#pragma once
// What a camera can see, worked out before anything is drawn: the six planes of its view, how far it
// draws, and the test that leaves out what lies outside them. No GL needed.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform::gl {

/// @brief A view's volume: planes (a, b, c, d with inside = a x + b y + c z + d >= 0, unit normals)
/// and the distance along the view beyond which nothing is drawn.
struct ViewVolume {
    glm::vec4 planes[6];
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    /// @brief Depth along forward past which everything has faded into the sky (<= 0: no limit).
    float drawDistance = 0;
};

/// @brief The volume of a view-projection matrix (OpenGL clip space), with a draw distance.
ViewVolume viewVolume(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward, float drawDistance);

/// @brief False only when no point of the sphere can show: wholly behind one plane, or wholly beyond
/// the draw distance.
bool mayBeSeen(const ViewVolume& v, glm::vec3 center, float radius);

/// @brief Whether a box (its own bounds, placed by model) is a thin level slab lying on the ground, wide
/// both ways: a ground tile, a road's tarmac. Such a slab casts no shadow worth its texels.
bool isGroundSlab(glm::vec3 boxMin, glm::vec3 boxMax, const glm::mat4& model);

} // namespace platform::gl
