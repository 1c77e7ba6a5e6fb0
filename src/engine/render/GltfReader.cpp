/*
 * Turns a binary glTF held in memory into a SceneData of materials, images, meshes, nodes and
 * animations. readGlb checks the container's lengths, lets tinygltf parse it with file access
 * refused and pictures left encoded, then runs one pass per kind of data over the parsed model.
 * Accessors is the common way to vertex, index and key data and checks ranges before reading.
 * Problems are thrown as Refused and turned into an error text in readGlb, so the passes need no
 * return codes. Items keep their positions from the file, which lets the file's own indices serve
 * as references in the result.
 */
#include "engine/render/GltfReader.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace engine::gltf {
namespace {

// Its text becomes the caller's error message; deriving from std::runtime_error lets the single
// catch in readGlb take it together with library exceptions.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads byte by byte, so neither alignment nor the host's byte order matters: 02 00 00 00 gives 2.
// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a
// signed int.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The container is checked here before the library sees it, so a short or lying header never reaches it.
void checkContainer(const uint8_t* bytes, size_t size) {
    // 12 bytes of file header and 8 of the first chunk's header; with these present, the fixed
    // offsets read below are in range.
    if (size < 20) throw Refused("too short for a glTF binary (" + std::to_string(size) + " bytes)");
    if (std::memcmp(bytes, "glTF", 4) != 0) throw Refused("not a glTF binary (wrong magic)");
    if (le32(bytes + 4) != 2)
        throw Refused("glTF binary version " + std::to_string(le32(bytes + 4)) + ", not 2");
    // The later bounds use this declared total, not size, so extra bytes after it are tolerated
    // here.
    uint32_t total = le32(bytes + 8);
    if (total > size)
        throw Refused("truncated: the header says " + std::to_string(total) + " bytes, the file has " +
                      std::to_string(size));
    uint32_t jsonLength = le32(bytes + 12);
    if (le32(bytes + 16) != 0x4E4F534Au) throw Refused("the first chunk is not JSON");
    // The sum is made in 64 bits: in 32 bits a length of 0xFFFFFFFF plus 20 would wrap to 19 and
    // pass.
    if (jsonLength == 0 || static_cast<uint64_t>(jsonLength) + 20 > total)
        throw Refused("truncated: the JSON chunk runs past the end");
    // First byte after the JSON chunk. If it equals total there is no binary chunk, which is
    // allowed.
    uint64_t at = 20 + static_cast<uint64_t>(jsonLength);
    if (at < total) {
        // With total 100 and a JSON chunk of 76 bytes, at is 96 and the 8 byte header would end at
        // 104, so the file is refused.
        if (at + 8 > total) throw Refused("truncated: a chunk header runs past the end");
        uint64_t binLength = le32(bytes + at);
        if (at + 8 + binLength > total) throw Refused("truncated: the binary chunk runs past the end");
    }
}

// No file of ours refers to other files; refusing them keeps a model from reading anything beside it.
bool noFileExists(const std::string&, void*) {
    // Answering no for each path makes the library treat outside files as missing.
    return false;
}
// The path is returned as it came, with no expansion of variables or home directories.
std::string sameName(const std::string& p, void*) {
    return p;
}
bool noRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    // Appended, so messages the library has already collected stay in the text that readGlb
    // reports.
    if (err) *err += "external file '" + path + "' refused; a model must carry its own data";
    return false;
}
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Pictures are kept encoded; the engine decodes them only when something will draw them.
bool keepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    // A negative size would put the end of the copied range before its start.
    if (size < 0) return false;
    image->image.assign(bytes, bytes + size);
    // Tells the library that image holds the encoded file and not decoded pixels.
    image->as_is = true;
    return true;
}

// Bytes per component; 0 marks a type that is not supported, which locate refuses.
size_t componentSize(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Components per element. Matrix types fall to 0 and are refused by locate in the same way.
size_t componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

// Reads accessor `index` as `want` components per element (floats, or integers for indices), checking
// every byte it touches against its view and buffer.
class Accessors {
  public:
    explicit Accessors(const tinygltf::Model& m) : m_(m) {}

    // Returns a flat array of count * want values: component 1 of element 2 in a three-wide
    // accessor is at 7. Integer data is refused, even where it is meant to be scaled to floats.
    std::vector<float> floats(int index, size_t want, const char* what) const {
        const tinygltf::Accessor& a = at(index, what);
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            throw Refused(std::string(what) + " accessor " + std::to_string(index) + " is not float");
        const uint8_t* base = nullptr;
        size_t stride = 0;
        // Must come before the allocation: it proves that the view really holds count elements, so
        // a false count in a small file cannot ask for a huge array.
        locate(a, index, what, want, base, stride);
        std::vector<float> out(a.count * want);
        for (size_t i = 0; i < a.count; ++i)
            for (size_t c = 0; c < want; ++c) {
                float v;
                // Copied with memcpy because the offsets from the file need not leave the value
                // aligned for a float.
                std::memcpy(&v, base + i * stride + c * 4, 4);
                if (!std::isfinite(v))
                    throw Refused(std::string(what) + " accessor " + std::to_string(index) +
                                  " holds a non-number");
                out[i * want + c] = v;
            }
        return out;
    }

    // Widens 1, 2 or 4 byte indices to 32 bits. It knows nothing of the vertex count; readMeshes
    // compares the values with it.
    std::vector<uint32_t> indices(int index) const {
        const char* what = "index";
        const tinygltf::Accessor& a = at(index, what);
        size_t cs = componentSize(a.componentType);
        if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            throw Refused("index accessor " + std::to_string(index) + " is not unsigned");
        const uint8_t* base = nullptr;
        size_t stride = 0;
        locate(a, index, what, 1, base, stride);
        std::vector<uint32_t> out(a.count);
        for (size_t i = 0; i < a.count; ++i) {
            const uint8_t* p = base + i * stride;
            // Two-byte values are put together low byte first: 34 12 gives 0x1234, which is 4660.
            out[i] = cs == 1 ? p[0] : cs == 2 ? static_cast<uint32_t>(p[0] | p[1] << 8) : le32(p);
        }
        return out;
    }

    // Lets a caller compare counts before any element is read or memory is set aside.
    size_t count(int index, const char* what) const { return at(index, what).count; }

  private:
    // The gate through which floats, indices and count reach an accessor, so each of them gets the
    // index, sparse and size checks.
    const tinygltf::Accessor& at(int index, const char* what) const {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size())
            throw Refused(std::string(what) + " accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
        // A sparse accessor replaces some elements of its base data; reading the base alone would
        // give wrong values without an error.
        if (a.sparse.isSparse) throw Refused("sparse accessors are not read");
        if (a.count > kMaxElements)
            throw Refused(std::string(what) + " accessor " + std::to_string(index) + " is too large");
        return a;
    }

    // Finds the first element's address and the step between elements, after proving that the last
    // element ends inside the view and the view inside its buffer. The readers then index from
    // base without further checks.
    void locate(const tinygltf::Accessor& a, int index, const char* what, size_t want, const uint8_t*& base,
                size_t& stride) const {
        const std::string where = std::string(what) + " accessor " + std::to_string(index);
        size_t cs = componentSize(a.componentType), cc = componentCount(a.type);
        if (cs == 0 || cc != want) throw Refused(where + " has the wrong type");
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_.bufferViews.size())
            throw Refused(where + " has no buffer view");
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m_.buffers.size())
            throw Refused(where + ": its view has no buffer");
        const std::vector<unsigned char>& data = m_.buffers[static_cast<size_t>(v.buffer)].data;
        size_t element = cs * cc;
        // A stride of 0 means tightly packed, so the step is the element's own size, such as 12
        // for three floats.
        stride = v.byteStride ? v.byteStride : element;
        if (stride < element) throw Refused(where + ": stride smaller than an element");
        // Offset and length are compared by subtraction, since their sum could wrap; the first
        // test keeps the subtraction from going below zero.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
            throw Refused(where + ": view outside its buffer");
        // Leaves before count - 1 below would wrap around. The readers' loops do not run for a
        // count of 0, so base is not read through.
        if (a.count == 0) {
            base = data.data();
            return;
        }
        // The last element needs only its own size, not a full stride: three 12 byte positions at
        // stride 32 need 2 * 32 + 12 = 76 bytes, not 96.
        uint64_t need =
            static_cast<uint64_t>(a.byteOffset) + static_cast<uint64_t>(stride) * (a.count - 1) + element;
        if (need > v.byteLength) throw Refused(where + " reads past the end of its view (out of range)");
        base = data.data() + v.byteOffset + a.byteOffset;
    }

    // Held by reference, so the model must outlive this object; readGlb declares the model first.
    const tinygltf::Model& m_;
};

// An unnamed third mesh becomes "mesh2". Names are not made unique, so references go by index.
std::string orDefault(const std::string& s, const char* prefix, size_t i) {
    return s.empty() ? std::string(prefix) + std::to_string(i) : s;
}

// Each triangle part becomes a Primitive with its own vertex arrays and an index list. Normals and
// uvs stay empty when the file has none.
void readMeshes(const tinygltf::Model& m, const Accessors& acc, SceneData& out) {
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = m.meshes[mi];
        MeshData mesh;
        mesh.name = orDefault(src.name, "mesh", mi);
        for (const tinygltf::Primitive& p : src.primitives) {
            // A mode of -1 is the library's unset value and counts as triangles. The mesh is still
            // added when all its parts are skipped, so the mesh numbers used by nodes stay right.
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue; // lines and points are not drawn
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end())
                throw Refused("mesh '" + mesh.name + "' has a part without positions");
            Primitive prim;
            std::vector<float> f = acc.floats(pos->second, 3, "position");
            size_t n = f.size() / 3;
            prim.positions.resize(n);
            for (size_t i = 0; i < n; ++i)
                prim.positions[i] = {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]};
            if (auto nr = p.attributes.find("NORMAL"); nr != p.attributes.end()) {
                // One index addresses position, normal and uv together, so the arrays must have
                // equal length.
                if (acc.count(nr->second, "normal") != n)
                    throw Refused("mesh '" + mesh.name + "': normals and positions differ in count");
                f = acc.floats(nr->second, 3, "normal");
                prim.normals.resize(n);
                for (size_t i = 0; i < n; ++i)
                    prim.normals[i] = {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]};
            }
            if (auto uv = p.attributes.find("TEXCOORD_0"); uv != p.attributes.end()) {
                if (acc.count(uv->second, "uv") != n)
                    throw Refused("mesh '" + mesh.name + "': uvs and positions differ in count");
                f = acc.floats(uv->second, 2, "uv");
                prim.uvs.resize(n);
                for (size_t i = 0; i < n; ++i)
                    prim.uvs[i] = {f[i * 2], f[i * 2 + 1]};
            }
            if (p.indices >= 0) {
                prim.indices = acc.indices(p.indices);
            } else {
                // Without indices the vertices are used in order, 0, 1, 2 and so on, so later code
                // has one form to handle.
                prim.indices.resize(n);
                for (size_t i = 0; i < n; ++i)
                    prim.indices[i] = static_cast<uint32_t>(i);
            }
            // Also covers the list made just above: 7 vertices without indices are refused.
            if (prim.indices.size() % 3 != 0)
                throw Refused("mesh '" + mesh.name + "': index count is not a multiple of 3");
            // After this check the indices can be used on the vertex arrays without another bounds
            // test.
            for (uint32_t ix : prim.indices)
                if (ix >= n)
                    throw Refused("mesh '" + mesh.name + "': index " + std::to_string(ix) + " past its " +
                                  std::to_string(n) + " vertices (out of range)");
            if (p.material >= 0 && static_cast<size_t>(p.material) >= m.materials.size())
                throw Refused("mesh '" + mesh.name + "' names material " + std::to_string(p.material) +
                              ", which does not exist");
            // A negative number is kept and means that the part names no material.
            prim.material = p.material;
            mesh.primitives.push_back(std::move(prim));
        }
        out.meshes.push_back(std::move(mesh));
    }
}

// Images are copied in file order as well, including those no material uses, so baseColorImage is
// a direct index into out.images.
void readMaterials(const tinygltf::Model& m, SceneData& out) {
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const tinygltf::Material& src = m.materials[i];
        MaterialData mat;
        mat.name = orDefault(src.name, "material", i);
        const auto& bc = src.pbrMetallicRoughness.baseColorFactor;
        // A colour of any other length is ignored and the value MaterialData starts with stays.
        if (bc.size() == 4)
            for (size_t c = 0; c < 4; ++c)
                mat.baseColor[c] = static_cast<float>(bc[c]);
        if (src.emissiveFactor.size() == 3)
            for (size_t c = 0; c < 3; ++c)
                mat.emissive[c] = static_cast<float>(src.emissiveFactor[c]);
        for (float v : mat.baseColor)
            if (!std::isfinite(v))
                throw Refused("material '" + mat.name + "' has a colour that is not a number");
        for (float v : mat.emissive)
            if (!std::isfinite(v))
                throw Refused("material '" + mat.name + "' has an emissive that is not a number");
        int tex = src.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            if (static_cast<size_t>(tex) >= m.textures.size())
                throw Refused("material '" + mat.name + "' names a texture that does not exist");
            // The file goes from material to texture to image; only the image number is kept, so
            // the texture's sampler settings are dropped.
            int source = m.textures[static_cast<size_t>(tex)].source;
            if (source < 0 || static_cast<size_t>(source) >= m.images.size())
                throw Refused("material '" + mat.name + "': its texture has no picture");
            mat.baseColorImage = source;
        }
        // Other alpha modes, cut-out ones included, give false.
        mat.blend = src.alphaMode == "BLEND";
        out.materials.push_back(std::move(mat));
    }
    for (size_t i = 0; i < m.images.size(); ++i) {
        ImageData img;
        img.name = orDefault(m.images[i].name, "image", i);
        img.mimeType = m.images[i].mimeType;
        // Still the encoded file bytes, as keepEncoded stored them.
        img.bytes = m.images[i].image;
        out.images.push_back(std::move(img));
    }
}

// Copies the local transforms, links parents and children, proves that the links form trees, then
// picks the roots. A missing translation, rotation or scale keeps NodeData's starting value.
void readNodes(const tinygltf::Model& m, SceneData& out) {
    size_t count = m.nodes.size();
    // Sized in full first, because a child may have a higher number than its parent, and so that n
    // and child below stay valid references.
    out.nodes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const tinygltf::Node& src = m.nodes[i];
        NodeData& n = out.nodes[i];
        n.name = orDefault(src.name, "node", i);
        if (src.mesh >= 0 && static_cast<size_t>(src.mesh) >= m.meshes.size())
            throw Refused("node '" + n.name + "' names a mesh that does not exist");
        n.mesh = src.mesh;
        if (!src.matrix.empty()) throw Refused("node '" + n.name + "' uses a matrix; only T/R/S are read");
        if (src.translation.size() == 3)
            for (size_t c = 0; c < 3; ++c)
                n.translation[c] = static_cast<float>(src.translation[c]);
        if (src.rotation.size() == 4)
            for (size_t c = 0; c < 4; ++c)
                n.rotation[c] = static_cast<float>(src.rotation[c]);
        if (src.scale.size() == 3)
            for (size_t c = 0; c < 3; ++c)
                n.scale[c] = static_cast<float>(src.scale[c]);
        for (float v : n.translation)
            if (!std::isfinite(v)) throw Refused("node '" + n.name + "' has a position that is not a number");
        for (float v : n.rotation)
            if (!std::isfinite(v)) throw Refused("node '" + n.name + "' has a turn that is not a number");
        for (float v : n.scale)
            if (!std::isfinite(v)) throw Refused("node '" + n.name + "' has a scale that is not a number");
        for (int c : src.children) {
            if (c < 0 || static_cast<size_t>(c) >= count)
                throw Refused("node '" + n.name + "' has a child that does not exist");
            if (static_cast<size_t>(c) == i) throw Refused("node '" + n.name + "' is its own child");
            NodeData& child = out.nodes[static_cast<size_t>(c)];
            // A parent that is already set means the node was listed before, so this also catches
            // one node naming the same child twice.
            if (child.parent >= 0) throw Refused("a node has two parents");
            child.parent = static_cast<int>(i);
            n.children.push_back(c);
        }
    }
    // A tree has no cycles: walking up from any node ends within `count` steps.
    for (size_t i = 0; i < count; ++i) {
        int at = static_cast<int>(i);
        for (size_t steps = 0; at >= 0; ++steps) {
            // With 3 nodes the longest chain ends after 3 moves. If nodes 1 and 2 are each other's
            // parent, the walk never reaches a negative parent and stops when steps gets to 4. The
            // single-parent rule alone would let such a loop through.
            if (steps > count) throw Refused("the node tree has a cycle");
            at = out.nodes[static_cast<size_t>(at)].parent;
        }
    }
    // Without a default scene the first one is used; -1 means that the file has none.
    int scene = m.defaultScene >= 0 ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
    if (scene >= 0 && static_cast<size_t>(scene) < m.scenes.size()) {
        for (int r : m.scenes[static_cast<size_t>(scene)].nodes) {
            if (r < 0 || static_cast<size_t>(r) >= count)
                throw Refused("the scene names a node that does not exist");
            // Such a node would be reached twice, once as a root and once through its parent.
            if (out.nodes[static_cast<size_t>(r)].parent >= 0) throw Refused("a scene root has a parent");
            out.roots.push_back(r);
        }
    } else {
        // With no usable scene, including a default number past the list, each node without a
        // parent becomes a root.
        for (size_t i = 0; i < count; ++i)
            if (out.nodes[i].parent < 0) out.roots.push_back(static_cast<int>(i));
    }
}

// Resolves each channel's sampler into its own copy of key times and values, so the result needs
// no sampler table. Channels sharing a sampler each get a copy.
void readAnimations(const tinygltf::Model& m, const Accessors& acc, SceneData& out) {
    for (size_t ai = 0; ai < m.animations.size(); ++ai) {
        const tinygltf::Animation& src = m.animations[ai];
        AnimationData anim;
        anim.name = orDefault(src.name, "animation", ai);
        for (const tinygltf::AnimationChannel& ch : src.channels) {
            ChannelData c;
            if (ch.target_path == "translation")
                c.path = ChannelPath::Translation;
            else if (ch.target_path == "rotation")
                c.path = ChannelPath::Rotation;
            else if (ch.target_path == "scale")
                c.path = ChannelPath::Scale;
            else
                continue; // morph weights are not animated here
            if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= m.nodes.size())
                throw Refused("animation '" + anim.name + "' moves a node that does not exist");
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size())
                throw Refused("animation '" + anim.name + "' names a sampler that does not exist");
            const tinygltf::AnimationSampler& s = src.samplers[static_cast<size_t>(ch.sampler)];
            // Cubic spline output stores tangents beside the values, so it would not match the one
            // value per key expected below.
            if (s.interpolation == "CUBICSPLINE")
                throw Refused("animation '" + anim.name + "': cubic spline keys are not read");
            c.node = ch.target_node;
            c.step = s.interpolation == "STEP";
            c.times = acc.floats(s.input, 1, "key time");
            // Equal neighbours are allowed, so 0, 1, 1, 2 passes and code that divides by the gap
            // between keys must expect 0.
            for (size_t i = 1; i < c.times.size(); ++i)
                if (c.times[i] < c.times[i - 1])
                    throw Refused("animation '" + anim.name + "': key times do not rise");
            // The times are in order by now, so the first is the smallest and one test is enough.
            if (!c.times.empty() && c.times.front() < 0)
                throw Refused("animation '" + anim.name + "': a key before time 0");
            // Rotations are quaternions with four components; translation and scale have three.
            size_t width = c.path == ChannelPath::Rotation ? 4 : 3;
            std::vector<float> v = acc.floats(s.output, width, "key value");
            if (v.size() / width != c.times.size())
                throw Refused("animation '" + anim.name + "': key times and values differ in count");
            c.values.resize(c.times.size());
            // Regroups the flat array by key: component 1 of rotation key 2 comes from v[9]. For
            // the three-wide paths only the first three components are written.
            for (size_t i = 0; i < c.times.size(); ++i)
                for (size_t k = 0; k < width; ++k)
                    c.values[i][k] = v[i * width + k];
            anim.channels.push_back(std::move(c));
        }
        out.animations.push_back(std::move(anim));
    }
}

} // namespace

// No std::exception leaves this function, a failed allocation included. On failure out is empty
// and error says why; on success error is left as it was.
bool readGlb(const uint8_t* bytes, size_t size, SceneData& out, std::string& error) {
    out = SceneData{};
    try {
        checkContainer(bytes, size);
        tinygltf::TinyGLTF loader;
        // These callbacks and the image loader must be set before the load call, which is when the
        // library uses them.
        tinygltf::FsCallbacks fs{&noFileExists, &sameName, &noRead, &noWrite, nullptr};
        loader.SetFsCallbacks(fs);
        loader.SetImageLoader(&keepEncoded, nullptr);
        tinygltf::Model model;
        std::string err, warn;
        // The library takes the length as an unsigned int; without this test the cast below would
        // drop the high bits.
        if (size > std::numeric_limits<unsigned int>::max()) throw Refused("file too large");
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, static_cast<unsigned int>(size), ""))
            throw Refused(err.empty() ? "not a readable glTF binary" : err);
        Accessors acc(model);
        // Each pass checks its references against the parsed model and not against out, so none
        // depends on an earlier one having run.
        readMaterials(model, out);
        readMeshes(model, acc, out);
        readNodes(model, out);
        readAnimations(model, acc, out);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        // Library messages can end in line breaks; they are trimmed so the text fits into a log
        // line.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        // A pass may have filled part of out before another one threw, and the caller must not see
        // half a scene.
        out = SceneData{};
        return false;
    }
}

} // namespace engine::gltf
