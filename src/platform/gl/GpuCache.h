#pragma once
// GPU copies of meshes and textures: each uploaded once (a texture again when its pixels change) and
// given back when the engine's object is gone.
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

namespace platform::gl {

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

/// @brief Per-instance data of the lit mesh shader (attributes 3..10).
struct MeshInstance {
    float model[16];
    float color[4];
    float normal[12]; // three columns of the normal matrix, each padded to four floats
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    /// @brief The mesh on the GPU, with the instance attributes wired to instanceBuffer().
    const GpuMesh* mesh(const std::shared_ptr<const engine::Mesh>& m);
    /// @brief The texture's GL name (uploaded or refreshed now if needed); the white texture for nullptr.
    GLuint texture(const std::shared_ptr<const engine::Texture2D>& t);
    GLuint white() const { return white_; }
    GLuint instanceBuffer() const { return instances_; }
    /// @brief Points the instance attributes of the bound mesh VAO at `first` instances into the buffer.
    static void pointInstances(size_t first);
    /// @brief Gives back what belongs to engine objects that are gone.
    void sweep();

private:
    struct MeshEntry {
        std::weak_ptr<const engine::Mesh> source;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<const engine::Texture2D> source;
        GLuint id = 0;
        uint64_t revision = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<const engine::Mesh*, MeshEntry> meshes_;
    std::unordered_map<const engine::Texture2D*, TextureEntry> textures_;
    GLuint white_ = 0;
    GLuint instances_ = 0;
};

} // namespace platform::gl
