#pragma once
// GPU copies of textures, each uploaded once (again when its pixels change) and given back when the
// engine's texture is gone; and what the renderer keeps per mesh.
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::gl {

/// @brief What the renderer keeps per mesh: its bounding sphere, and its triangles grouped by the
/// plane they lie in, so a group that faces away can be left out before the GPU sees it.
struct MeshInfo {
    engine::Vec3 center{0.0f};
    float radius = 0;
    engine::Vec3 boxMin{0.0f}, boxMax{0.0f}; // the mesh's own axis-aligned bounds
    struct FaceGroup {
        engine::Vec3 normal{0.0f}; // the side the group is seen from (its triangles' front)
        engine::Vec3 point{0.0f};  // a point in its plane
        float area = 0;            // of all its triangles together
        std::vector<uint32_t> triangles;
    };
    std::vector<FaceGroup> groups;
};

/// @brief Works out a mesh's bounds and face groups (no GL needed).
MeshInfo buildMeshInfo(const engine::Mesh& m);
/// @brief +1 or -1: the sign that turns cross(b - a, c - a) of a triangle (a, b, c) towards its front,
/// taken from the engine's box.
float frontSign();
/// @brief A coarse stand-in for a round primitive (sphere, cylinder) seen from far away; nullptr for
/// other kinds. Same size and winding as the engine's.
std::shared_ptr<const engine::Mesh> lowDetailMesh(engine::PrimitiveMesh kind);

class GpuCache {
  public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// @brief Bounds and face groups of a mesh (worked out once per mesh).
    const MeshInfo& info(const std::shared_ptr<const engine::Mesh>& m);
    /// @brief The mesh's simplified stand-in for far away (made once), nullptr if it needs none.
    const std::shared_ptr<const engine::Mesh>& farMesh(const std::shared_ptr<const engine::Mesh>& m);
    /// @brief A long mesh's parts, culled and sorted one by one (made once); empty if it is not cut.
    const std::vector<std::shared_ptr<const engine::Mesh>>&
    parts(const std::shared_ptr<const engine::Mesh>& m);
    /// @brief A mesh uploaded once for drawing many copies: its vertex array (positions at 0, normals at
    /// 1, uvs at 2, indices bound) and index count.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    const GpuMesh& gpuMesh(const std::shared_ptr<const engine::Mesh>& m);
    /// @brief Bytes of mesh data held on the GPU.
    size_t meshBytes() const { return meshBytes_; }
    /// @brief The texture's GL name (uploaded or refreshed now if needed); the white texture for nullptr.
    GLuint texture(const std::shared_ptr<const engine::Texture2D>& t);
    GLuint white() const { return white_; }
    /// @brief Gives back what belongs to engine objects that are gone.
    void sweep();

  private:
    struct MeshEntry {
        std::weak_ptr<const engine::Mesh> source;
        MeshInfo info;
        bool farTried = false;
        std::shared_ptr<const engine::Mesh> far;
        bool partsTried = false;
        std::vector<std::shared_ptr<const engine::Mesh>> parts;
        GpuMesh gpu;
        size_t gpuBytes = 0;
    };
    MeshEntry& entry(const std::shared_ptr<const engine::Mesh>& m);
    void release(MeshEntry& e);
    size_t meshBytes_ = 0;
    struct TextureEntry {
        std::weak_ptr<const engine::Texture2D> source;
        GLuint id = 0;
        uint64_t revision = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const engine::Texture2D*, TextureEntry> textures_;
    GLuint white_ = 0;
};

} // namespace platform::gl
