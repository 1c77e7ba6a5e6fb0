/*
 * Converts the bytes of a .glb file into a Model and answers questions about the result. fromGlb
 * has the reader fill a SceneData, then builds materials, meshes, nodes, node paths and clips in
 * that order, as each step uses the ones before. Geometry, node transforms and animation keys are
 * all mirrored in x by the same rule; changing one alone would pull them apart. Loading by path
 * goes through Resources, whose .glb loader is registered by a static initializer, and clipByPath
 * builds on load.
 */
#include "engine/render/Model.h"

#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/render/GltfReader.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {
namespace {

// The file's x axis points the other way: mirroring it turns the file's right-handed space into ours.
Vec3 mirror(const std::array<float, 3>& v) {
    return {-v[0], v[1], v[2]};
}
// The file stores x, y, z, w, while the Quat constructor takes w first. Mirroring x keeps turns
// about x and reverses those about y and z: 90 degrees about y, (0, 0.707, 0, 0.707), becomes -90
// degrees, with y = -0.707.
Quat mirror(const std::array<float, 4>& q) {
    return Quat(q[3], q[0], -q[1], -q[2]);
}

std::shared_ptr<Mesh> meshOf(const gltf::Primitive& p) {
    auto m = std::make_shared<Mesh>();
    m->positions.reserve(p.positions.size());
    for (const auto& v : p.positions)
        m->positions.push_back(mirror(v));
    if (!p.normals.empty()) {
        for (const auto& v : p.normals) {
            Vec3 n = mirror(v);
            float len = glm::length(n);
            // A normal of almost no length has no usable direction and would blow up in the
            // division, so it becomes straight up.
            m->normals.push_back(len > 1e-6f ? n / len : Vec3(0, 1, 0));
        }
    }
    if (!p.uvs.empty())
        for (const auto& v : p.uvs)
            m->uvs.emplace_back(v[0], v[1]);
    else
        m->uvs.assign(m->positions.size(), Vec2(0.0f));
    // Mirroring turns every face over; swapping two corners turns it back.
    m->triangles.reserve(p.indices.size());
    // Indices 0, 1, 2 are stored as 0, 2, 1. One or two indices left over at the end are dropped.
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
        m->triangles.insert(m->triangles.end(), {p.indices[t], p.indices[t + 2], p.indices[t + 1]});
    // Runs after the triangles are filled, on mirrored positions and swapped corners, so the
    // results are already in engine space and must not be mirrored again. Corners shared by
    // several triangles get an average weighted by area.
    if (m->normals.empty()) {
        m->normals.assign(m->positions.size(), Vec3(0.0f));
        for (size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
            uint32_t a = m->triangles[t], b = m->triangles[t + 1], c = m->triangles[t + 2];
            Vec3 n = glm::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]);
            for (uint32_t i : {a, b, c})
                m->normals[i] += n;
        }
        for (Vec3& n : m->normals) {
            float len = glm::length(n);
            n = len > 1e-9f ? n / len : Vec3(0, 1, 0);
        }
    }
    return m;
}

// Returns exactly one material per entry in the file, in the same order, because primitives refer
// to them by index. An unreadable picture is logged and leaves its material without a texture; the
// model still loads.
std::vector<std::shared_ptr<Material>> materialsOf(const gltf::SceneData& s, const std::string& label,
                                                   bool decodePictures) {
    // Sized even when nothing is decoded, so the lookup by image index below stays valid and
    // yields a null texture.
    std::vector<std::shared_ptr<Texture2D>> pictures(s.images.size());
    if (decodePictures)
        for (size_t i = 0; i < s.images.size(); ++i) {
            pictures[i] = Texture2D::decodePNG(s.images[i].bytes);
            if (!pictures[i])
                logf("Model: '", label, "': picture '", s.images[i].name, "' is not a readable PNG");
        }
    std::vector<std::shared_ptr<Material>> out;
    for (const gltf::MaterialData& md : s.materials) {
        const auto& c = md.baseColor;
        auto m = Material::create(md.name, Color{c[0], c[1], c[2], c[3]},
                                  md.blend ? MaterialShader::Transparent : MaterialShader::Standard);
        m->emissive = Color{md.emissive[0], md.emissive[1], md.emissive[2], 1};
        if (md.baseColorImage >= 0) m->texture = pictures[static_cast<size_t>(md.baseColorImage)];
        out.push_back(std::move(m));
    }
    return out;
}

// Turns each channel that has keys into one track, addressed by its node's path. The paths must
// therefore be filled in before this is called.
std::shared_ptr<AnimationClip> clipOf(const gltf::AnimationData& a, const std::vector<Model::Node>& nodes) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = a.name;
    for (const gltf::ChannelData& ch : a.channels) {
        // Without keys there is no last time for the length below; back() on an empty vector is
        // undefined.
        if (ch.times.empty()) continue;
        AnimationTrack t;
        t.path = nodes[static_cast<size_t>(ch.node)].path;
        t.stepped = ch.step;
        t.times = ch.times;
        for (const auto& v : ch.values) {
            switch (ch.path) {
            case gltf::ChannelPath::Translation:
                t.property = TrackProperty::LocalPosition;
                // Same mirroring as for node positions. The fourth component is padding, used only
                // by rotations.
                t.values.emplace_back(-v[0], v[1], v[2], 0);
                break;
            case gltf::ChannelPath::Scale:
                t.property = TrackProperty::LocalScale;
                // Scale keeps its signs: mirroring into the file's space and back flips x twice,
                // which cancels out.
                t.values.emplace_back(v[0], v[1], v[2], 0);
                break;
            case gltf::ChannelPath::Rotation: {
                t.property = TrackProperty::LocalRotation;
                Quat q = glm::normalize(mirror(v));
                t.values.emplace_back(q.x, q.y, q.z, q.w);
                break;
            }
            }
        }
        // The clip lasts as long as its longest track: last keys at 1.5 and 2.0 seconds give 2.0.
        clip->length = std::max(clip->length, t.times.back());
        clip->tracks.push_back(std::move(t));
    }
    return clip;
}

// Binary mode prevents newline translation, and istreambuf_iterator, unlike istream_iterator, does
// not skip whitespace bytes.
std::vector<uint8_t> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(file.string() + ": cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[maybe_unused]] const bool kLoader = [] {
    Resources::registerLoader(
        typeid(Model), {".glb"}, [](const std::filesystem::path& file, const std::string&) {
            // The headless flag is read when a file is loaded, not at registration, which happens
            // during static initialization.
            auto m = Model::fromGlb(readAll(file), file.string(), !Engine::get().headless);
            return std::static_pointer_cast<Asset>(m);
        });
    return true;
}();

} // namespace

std::shared_ptr<Model> Model::fromGlb(const std::vector<uint8_t>& bytes, const std::string& label,
                                      bool decodePictures) {
    gltf::SceneData s;
    std::string error;
    if (!gltf::readGlb(bytes.data(), bytes.size(), s, error)) throw DataError(label + ": " + error);
    auto model = std::make_shared<Model>();
    std::vector<std::shared_ptr<Material>> materials = materialsOf(s, label, decodePictures);
    // Indexed by the file's mesh, then by primitive. Nodes that name the same mesh share these
    // objects instead of getting copies.
    std::vector<std::vector<std::shared_ptr<Mesh>>> meshes;
    for (const gltf::MeshData& md : s.meshes) {
        meshes.emplace_back();
        for (const gltf::Primitive& p : md.primitives)
            meshes.back().push_back(meshOf(p));
    }
    model->nodes.resize(s.nodes.size());
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const gltf::NodeData& nd = s.nodes[i];
        Node& n = model->nodes[i];
        n.name = nd.name;
        n.parent = nd.parent;
        n.children = nd.children;
        n.position = mirror(nd.translation);
        n.rotation = glm::normalize(mirror(nd.rotation));
        n.scale = Vec3(nd.scale[0], nd.scale[1], nd.scale[2]);
        if (nd.mesh >= 0) {
            const gltf::MeshData& md = s.meshes[static_cast<size_t>(nd.mesh)];
            for (size_t p = 0; p < md.primitives.size(); ++p) {
                int mat = md.primitives[p].material;
                n.parts.push_back({meshes[static_cast<size_t>(nd.mesh)][p],
                                   mat >= 0 ? materials[static_cast<size_t>(mat)] : nullptr});
            }
        }
    }
    model->roots = s.roots;
    // Paths run from the roots down, so every parent's path is known before its children's.
    std::vector<int> order(s.roots.begin(), s.roots.end());
    // Walks breadth first while order grows, so the loop uses an index and reads the size again
    // each time; an insert could invalidate iterators. A root "Body" gets its path first, then its
    // child gets "Body/doorL". Nodes not reached from a root keep an empty path.
    for (size_t k = 0; k < order.size(); ++k) {
        Node& n = model->nodes[static_cast<size_t>(order[k])];
        n.path = n.parent >= 0 ? model->nodes[static_cast<size_t>(n.parent)].path + "/" + n.name : n.name;
        order.insert(order.end(), n.children.begin(), n.children.end());
    }
    for (const gltf::AnimationData& a : s.animations)
        model->clips[a.name] = clipOf(a, model->nodes);
    return model;
}

std::shared_ptr<Model> Model::load(const std::string& path) {
    auto m = Resources::load<Model>(path);
    // Logs only when no file matches the path; if one does and the result is still null, no line
    // is added here.
    if (!m && Resources::resolve(path, {".glb"}).empty()) logf("Model: '", path, ".glb' not found");
    return m;
}

std::shared_ptr<AnimationClip> Model::clipByPath(const std::string& pathAndName) {
    // Splits at the first '#': "Models/loco#run" gives the path "Models/loco" and the animation
    // "run".
    size_t hash = pathAndName.find('#');
    if (hash == std::string::npos) {
        logf("Model: '", pathAndName, "' names no animation (Models/<name>#<animation>)");
        return nullptr;
    }
    auto m = load(pathAndName.substr(0, hash));
    if (!m) return nullptr;
    auto it = m->clips.find(pathAndName.substr(hash + 1));
    if (it == m->clips.end()) {
        logf("Model: '", pathAndName.substr(0, hash), "' has no animation '", pathAndName.substr(hash + 1),
             "'");
        return nullptr;
    }
    return it->second;
}

// Climbs from the node to its root, putting each parent's matrix on the left, so a door under a
// body gives body * door. A negative index gives the identity.
glm::mat4 Model::nodeMatrix(int node) const {
    glm::mat4 m(1.0f);
    for (int at = node; at >= 0; at = nodes[static_cast<size_t>(at)].parent) {
        const Node& n = nodes[static_cast<size_t>(at)];
        // Read from right to left: scale first, then rotate, then translate.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), n.position) * glm::mat4_cast(n.rotation) *
                          glm::scale(glm::mat4(1.0f), n.scale);
        m = local * m;
    }
    return m;
}

std::pair<Vec3, Vec3> Model::bounds() const {
    // The box starts inside out, so the first vertex sets both corners. lowest() is needed because
    // min() is the smallest positive float.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parts.empty()) continue;
        glm::mat4 m = nodeMatrix(static_cast<int>(i));
        for (const Part& p : nodes[i].parts)
            for (const Vec3& v : p.mesh->positions) {
                // Every vertex is transformed, not just the corners of each mesh's box, which
                // keeps the result tight under rotation. Vertices from -0.5 to 0.5 on a node moved
                // to x = 5 span 4.5 to 5.5.
                Vec3 w = Vec3(m * Vec4(v, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
                any = true;
            }
    }
    if (!any) return {Vec3(0.0f), Vec3(0.0f)};
    return {lo, hi};
}

} // namespace engine
