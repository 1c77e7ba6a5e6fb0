#pragma once
// Internal: exact ray tests against collider shapes, in the shape's own frame (centre at the origin).
#include "engine/physics/Collider.h"

namespace engine::detail {

/// @brief Where a ray first enters a shape. A ray that starts inside the shape, or on its surface pointing
/// out of it, misses; one on the surface pointing in hits at 0. Rects are hit from either side.
/// @param d unit direction
/// @param t distance along the ray, 0..maxDistance
/// @param normal unit surface normal at the hit, facing the ray's side
bool rayShape(const ColliderShape& s, Vec3 o, Vec3 d, float maxDistance, float& t, Vec3& normal);

} // namespace engine::detail
