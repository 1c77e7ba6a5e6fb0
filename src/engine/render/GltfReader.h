#pragma once
// Reads glTF 2.0 binary files (.glb) into plain data: nodes, triangle meshes, materials, pictures and
// node animations. Everything is checked (buffer ranges, indices, the node tree) so that a damaged file
// is refused with a reason instead of being half read. Coordinates stay as the file has them; the
// engine-side loader (Model) turns them into the engine's space.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::gltf {

struct Primitive {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals; ///< empty when the file has none
    std::vector<std::array<float, 2>> uvs;     ///< empty when the file has none
    std::vector<uint32_t> indices;             ///< triangles, three per face
    int material = -1;                         ///< index into materials, -1 = none
};

struct MeshData {
    std::string name;
    std::vector<Primitive> primitives;
};

struct MaterialData {
    std::string name;
    std::array<float, 4> baseColor{1, 1, 1, 1};
    std::array<float, 3> emissive{0, 0, 0};
    int baseColorImage = -1; ///< index into images, -1 = none
    bool blend = false;      ///< alpha mode BLEND
};

struct ImageData {
    std::string name;
    std::string mimeType;
    std::vector<uint8_t> bytes; ///< encoded as stored (PNG or JPEG), not decoded here
};

struct NodeData {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    int mesh = -1;
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1}; ///< quaternion x, y, z, w
    std::array<float, 3> scale{1, 1, 1};
};

enum class ChannelPath { Translation, Rotation, Scale };

struct ChannelData {
    int node = 0;
    ChannelPath path = ChannelPath::Translation;
    bool step = false;                        ///< STEP interpolation (else linear)
    std::vector<float> times;                 ///< seconds, rising
    std::vector<std::array<float, 4>> values; ///< xyz (w unused) or a quaternion
};

struct AnimationData {
    std::string name;
    std::vector<ChannelData> channels;
};

struct SceneData {
    std::vector<NodeData> nodes;
    std::vector<int> roots; ///< nodes of the default scene (or every parentless node)
    std::vector<MeshData> meshes;
    std::vector<MaterialData> materials;
    std::vector<ImageData> images;
    std::vector<AnimationData> animations;
};

/// @brief Largest number of vertices or indices one accessor may hold (a guard against files that
/// claim huge counts).
inline constexpr size_t kMaxElements = 4u << 20;

/// @brief Reads a .glb from memory. False, with `error` saying why, if the bytes are not a well-formed
/// glTF 2.0 binary the loader can use (wrong magic, truncated chunks, accessors outside their buffers,
/// indices past the vertices, a node with two parents or a cycle, external files).
bool readGlb(const uint8_t* bytes, size_t size, SceneData& out, std::string& error);

} // namespace engine::gltf
