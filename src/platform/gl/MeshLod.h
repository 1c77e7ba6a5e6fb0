#pragma once
// Simplified stand-ins for detailed meshes seen from afar: the mesh's points are merged on a coarse grid
// and the triangles that shrink to nothing are left out. No GL needed.
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace platform::gl {

/// @brief Triangles a mesh needs before it gets a stand-in.
inline constexpr size_t kLodMinTriangles = 48;

/// @brief The mesh with its points merged in cells of a grid laid over its bounds, `cells` across the
/// longest side; nullptr when the mesh is too small to need one or merging would save under a third.
std::shared_ptr<engine::Mesh> simplifiedMesh(const engine::Mesh& m, int cells = 8);

/// @brief Triangles and length (longest side of the bounds, in the mesh's own units) a mesh needs before
/// it is cut into parts.
inline constexpr size_t kPartsMinTriangles = 256;
inline constexpr float kPartsMinLength = 24.0f;

/// @brief A long mesh (a stretch of rails, sleepers, a road) cut into parts that lie close together, each
/// with its own points, so a view leaves out the parts it cannot see rather than the whole stretch or
/// none of it. Every triangle goes to the part of the grid cell its centre lies in, `cells` across the
/// longest side at most (fewer for fewer triangles, so a part keeps about a hundred). Empty when the mesh
/// is too small or too short to gain from it.
std::vector<std::shared_ptr<const engine::Mesh>> meshParts(const engine::Mesh& m, int cells = 8);

} // namespace platform::gl
