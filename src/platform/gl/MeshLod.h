#pragma once
// Simplified stand-ins for detailed meshes seen from afar: the mesh's points are merged on a coarse grid
// and the triangles that shrink to nothing are left out. No GL needed.
#include "engine/render/Mesh.h"

#include <memory>

namespace platform::gl {

/// @brief Triangles a mesh needs before it gets a stand-in.
inline constexpr size_t kLodMinTriangles = 48;

/// @brief The mesh with its points merged in cells of a grid laid over its bounds, `cells` across the
/// longest side; nullptr when the mesh is too small to need one or merging would save under a third.
std::shared_ptr<engine::Mesh> simplifiedMesh(const engine::Mesh& m, int cells = 8);

} // namespace platform::gl
