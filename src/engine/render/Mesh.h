#pragma once
// Triangle meshes: the built-in primitives and simple meshes from data.
//
// File "<name>.mesh.json" under a resources folder:
//   {"positions": [[x,y,z], ...], "normals": [[x,y,z], ...], "uvs": [[u,v], ...], "triangles": [0,1,2, ...]}
// "normals" and "uvs" are optional (normals are then computed per face, uvs are 0); triangles are
// wound clockwise seen from the front, as the primitives are.
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// @brief Which mesh a MeshRenderer draws. Data: its "meshData" asset.
enum class PrimitiveMesh { None, Box, Cylinder, Sphere, Plane, Quad, Data };
SY_NAMED_ENUM(PrimitiveMesh, "none", "box", "cylinder", "sphere", "plane", "quad", "data");

class Mesh : public Asset {
  public:
    /// @brief The shared geometry of a primitive, in the object's local space:
    /// box 1 x 1 x 1 centred; cylinder radius 0.5, height 2, along y; sphere radius 0.5;
    /// plane 10 x 10 in XZ facing +y; quad 1 x 1 in XY facing -z. nullptr for None and Data.
    static std::shared_ptr<const Mesh> primitive(PrimitiveMesh kind);
    /// @brief Reads the JSON form above; throws DataError when indices or arrays do not fit.
    static std::shared_ptr<Mesh> fromJson(const Json& j);

    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // one per position
    std::vector<Vec2> uvs;     // one per position
    std::vector<uint32_t> triangles;

    /// @brief Smallest box holding every position: its corners (both zero without positions), centre and
    /// full size.
    void boundsBox(Vec3& lo, Vec3& hi) const;
    Vec3 boundsCenter() const;
    Vec3 boundsSize() const;
};

} // namespace engine
