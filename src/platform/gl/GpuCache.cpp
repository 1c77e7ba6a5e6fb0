/*
 * Keeps what drawing needs for meshes and textures, made on first request and keyed by the address
 * of the engine object. Mesh requests pass through entry, which finds or renews the record; bounds
 * and face groups are made there, while buffers, the far version and the parts wait until asked
 * for. Entries hold weak references, so the cache does not keep a mesh or texture alive, and sweep
 * frees what belonged to dead ones. Calls that create or delete GL objects need the context
 * current, the destructor included. The round low-detail meshes and the winding sign are shared by
 * the whole process and made once.
 */
#include "platform/gl/GpuCache.h"

#include "platform/gl/MeshLod.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform::gl {

// One opaque white pixel, returned by texture() when there is no usable image. The filters avoid
// mipmaps because it has none, and the default minifying filter would leave it incomplete.
GpuCache::GpuCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : meshes_)
        release(e);
    for (auto& [k, e] : textures_)
        glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
}

// Finds which winding the engine's meshes use by testing the box primitive: the cross product of a
// triangle's edges either agrees with the stored normal or opposes it, and the sum of the votes
// decides. The result is 1 or -1 and multiplies later cross products so that they point out of the
// front face.
float frontSign() {
    static const float sign = [] {
        auto box = engine::Mesh::primitive(engine::PrimitiveMesh::Box);
        float votes = 0;
        for (size_t t = 0; box && t + 2 < box->triangles.size(); t += 3) {
            uint32_t a = box->triangles[t], b = box->triangles[t + 1], c = box->triangles[t + 2];
            engine::Vec3 n =
                glm::cross(box->positions[b] - box->positions[a], box->positions[c] - box->positions[a]);
            votes += glm::dot(n, box->normals[a]);
        }
        return votes < 0 ? -1.0f : 1.0f;
    }();
    return sign;
}

// Works out the bounds and sorts the triangles into groups lying in the same plane and facing the
// same way. The sphere is centred on the box, with the farthest vertex as its radius: a cube of
// side 1 gets about 0.866.
MeshInfo buildMeshInfo(const engine::Mesh& m) {
    MeshInfo info;
    m.boundsBox(info.boxMin, info.boxMax);
    info.center = (info.boxMin + info.boxMax) * 0.5f;
    float r2 = 0;
    for (const engine::Vec3& p : m.positions) {
        engine::Vec3 d = p - info.center;
        r2 = std::max(r2, glm::dot(d, d));
    }
    info.radius = std::sqrt(r2);
    const float sign = frontSign();
    std::map<std::tuple<long, long, long, long>, size_t> groupOf;
    // The lower limit keeps the distance step below from becoming zero for a mesh shrunk to a
    // point.
    const float extent = std::max(info.radius, 1e-3f);
    auto q = [](float v, float step) { return std::lround(v / step); };
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        uint32_t ia = m.triangles[t], ib = m.triangles[t + 1], ic = m.triangles[t + 2];
        if (ia >= m.positions.size() || ib >= m.positions.size() || ic >= m.positions.size()) continue;
        engine::Vec3 a = m.positions[ia], b = m.positions[ib], c = m.positions[ic];
        engine::Vec3 n = glm::cross(b - a, c - a) * sign;
        float len = glm::length(n);
        if (len < 1e-12f) continue; // no area: nothing to draw
        n /= len;
        // The key is the rounded normal plus the plane's distance from the origin in thousandths
        // of the radius. Two stair treads share a normal but differ in distance, so they land in
        // separate groups; a normal part of 0.7071 becomes 707.
        auto key =
            std::make_tuple(q(n.x, 1e-3f), q(n.y, 1e-3f), q(n.z, 1e-3f), q(glm::dot(n, a), extent * 1e-3f));
        // The group's index is offered before the group exists: for a new key it is the slot the
        // push fills, for a known key the old index is kept.
        auto [it, added] = groupOf.try_emplace(key, info.groups.size());
        if (added) info.groups.push_back({n, a, 0.0f, {}});
        // The cross product is twice the triangle's area: legs of 2 and 3 at a right angle give
        // length 6 and area 3.
        info.groups[it->second].area += len * 0.5f;
        auto& tris = info.groups[it->second].triangles;
        tris.insert(tris.end(), {ia, ib, ic});
    }
    return info;
}

namespace {
// A round mesh from rings of points, each triangle turned so its front faces out.
std::shared_ptr<engine::Mesh> roundMesh(bool sphere, int rings, int segments) {
    auto m = std::make_shared<engine::Mesh>();
    const float pi = 3.14159265358979f;
    auto add = [&](engine::Vec3 p, engine::Vec3 n, engine::Vec2 uv) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        m->uvs.push_back(uv);
        return static_cast<uint32_t>(m->positions.size() - 1);
    };
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c, engine::Vec3 outward) {
        engine::Vec3 n =
            glm::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a]) * frontSign();
        // Callers need not care about corner order: if the front would face away from the outward
        // direction, two corners are swapped.
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        m->triangles.insert(m->triangles.end(), {a, b, c});
    };
    if (sphere) {
        // The last column repeats the first one's positions with u = 1, so the texture closes
        // without running backwards. Six rings and eight segments give 7 x 9 = 63 vertices.
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                float v = static_cast<float>(r) / static_cast<float>(rings),
                      u = static_cast<float>(s) / static_cast<float>(segments);
                float th = v * pi, ph = u * 2 * pi;
                engine::Vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
                add(n * 0.5f, n, {u, 1 - v});
            }
        auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // The sphere is centred on the origin, so the sum of two opposite corners points
                // outwards.
                engine::Vec3 out = m->positions[at(r, s)] + m->positions[at(r + 1, s + 1)];
                // At the poles one edge of the quad shrinks to a point, so one of its two
                // triangles is left out. With 6 rings and 8 segments that makes 8 x (12 - 2) = 80
                // triangles.
                if (r > 0) tri(at(r, s), at(r, s + 1), at(r + 1, s + 1), out);
                if (r < rings - 1) tri(at(r, s), at(r + 1, s + 1), at(r + 1, s), out);
            }
        return m;
    }
    // The cylinder has radius 0.5 and runs from y = -1 to 1. Segments share no vertices, and the
    // caps have their own because their normals point along y: 8 segments make 80 vertices and 32
    // triangles.
    for (int s = 0; s < segments; ++s) { // side, then the two caps
        float a0 = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = 2 * pi * static_cast<float>(s + 1) / static_cast<float>(segments);
        engine::Vec3 n0(std::cos(a0), 0, std::sin(a0)), n1(std::cos(a1), 0, std::sin(a1));
        uint32_t b0 = add(n0 * 0.5f + engine::Vec3(0, -1, 0), n0, {0, 0}),
                 b1 = add(n1 * 0.5f + engine::Vec3(0, -1, 0), n1, {1, 0});
        uint32_t t0 = add(n0 * 0.5f + engine::Vec3(0, 1, 0), n0, {0, 1}),
                 t1 = add(n1 * 0.5f + engine::Vec3(0, 1, 0), n1, {1, 1});
        tri(b0, t0, t1, n0 + n1);
        tri(b0, t1, b1, n0 + n1);
        for (float y : {-1.0f, 1.0f}) {
            engine::Vec3 up(0, y, 0);
            uint32_t c = add(up, up, {0.5f, 0.5f});
            uint32_t e0 = add(n0 * 0.5f + up, up, {0, 0}), e1 = add(n1 * 0.5f + up, up, {1, 0});
            tri(c, e0, e1, up);
        }
    }
    return m;
}
} // namespace

// Both meshes are built on the first call, whatever kind it asks for; kinds other than sphere and
// cylinder get null.
std::shared_ptr<const engine::Mesh> lowDetailMesh(engine::PrimitiveMesh kind) {
    static const std::shared_ptr<const engine::Mesh> sphere = roundMesh(true, 6, 8);
    static const std::shared_ptr<const engine::Mesh> cylinder = roundMesh(false, 0, 8);
    if (kind == engine::PrimitiveMesh::Sphere) return sphere;
    if (kind == engine::PrimitiveMesh::Cylinder) return cylinder;
    return nullptr;
}

// The address alone is not enough, as a new mesh may be allocated where a dead one was, so the
// weak reference is compared too. Only identity is checked, not content: a mesh edited after its
// first use keeps its old bounds and buffers.
GpuCache::MeshEntry& GpuCache::entry(const std::shared_ptr<const engine::Mesh>& m) {
    MeshEntry& e = meshes_[m.get()];
    if (e.source.expired() || e.source.lock() != m) { // new, or a new mesh where a dead one lived
        // Must come before the reset, which would lose the GL names and leave their bytes in the
        // total.
        release(e);
        e = {};
        e.source = m;
        e.info = buildMeshInfo(*m);
    }
    return e;
}

void GpuCache::release(MeshEntry& e) {
    // A zero vertex array means nothing was uploaded, so there is nothing to delete or subtract.
    if (!e.gpu.vao) return;
    glDeleteVertexArrays(1, &e.gpu.vao);
    glDeleteBuffers(1, &e.gpu.vbo);
    glDeleteBuffers(1, &e.gpu.ibo);
    meshBytes_ -= e.gpuBytes;
    e.gpu = {};
    e.gpuBytes = 0;
}

const MeshInfo& GpuCache::info(const std::shared_ptr<const engine::Mesh>& m) {
    return entry(m).info;
}

const std::shared_ptr<const engine::Mesh>& GpuCache::farMesh(const std::shared_ptr<const engine::Mesh>& m) {
    MeshEntry& e = entry(m);
    // The flag, not the result, marks the work as done, so an empty result is not worked out again
    // on the next call.
    if (!e.farTried) {
        e.farTried = true;
        e.far = simplifiedMesh(*m);
    }
    return e.far;
}

const std::vector<std::shared_ptr<const engine::Mesh>>&
GpuCache::parts(const std::shared_ptr<const engine::Mesh>& m) {
    MeshEntry& e = entry(m);
    if (!e.partsTried) {
        e.partsTried = true;
        e.parts = meshParts(*m);
    }
    return e.parts;
}

const GpuCache::GpuMesh& GpuCache::gpuMesh(const std::shared_ptr<const engine::Mesh>& m) {
    MeshEntry& e = entry(m);
    if (e.gpu.vao) return e.gpu;
    // Interleaved position, normal, uv; normals and uvs the mesh lacks are zero.
    const size_t n = m->positions.size();
    // Eight floats per vertex, zeroed first so that missing normals and uvs need no branch of
    // their own.
    std::vector<float> data(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        v[0] = m->positions[i].x;
        v[1] = m->positions[i].y;
        v[2] = m->positions[i].z;
        if (i < m->normals.size()) {
            v[3] = m->normals[i].x;
            v[4] = m->normals[i].y;
            v[5] = m->normals[i].z;
        }
        if (i < m->uvs.size()) {
            v[6] = m->uvs[i].x;
            v[7] = m->uvs[i].y;
        }
    }
    std::vector<uint32_t> indices;
    indices.reserve(m->triangles.size());
    // A triangle that points past the last vertex is left out, so the index count can be smaller
    // than the mesh's own.
    for (size_t t = 0; t + 2 < m->triangles.size(); t += 3)
        if (m->triangles[t] < n && m->triangles[t + 1] < n && m->triangles[t + 2] < n)
            indices.insert(indices.end(), {m->triangles[t], m->triangles[t + 1], m->triangles[t + 2]});
    glGenVertexArrays(1, &e.gpu.vao);
    glBindVertexArray(e.gpu.vao);
    glGenBuffers(1, &e.gpu.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &e.gpu.ibo);
    // This binding is recorded in the vertex array, so the array must be bound before it and stay
    // bound until the attributes are set.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(8 * sizeof(float));
    // Attributes 0, 1 and 2 are position, normal and uv, at byte offsets 0, 12 and 24 of a 32-byte
    // vertex; the uv has two parts, the others three.
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, a == 2 ? 2 : 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<size_t>(a) * 3 * sizeof(float)));
    }
    glBindVertexArray(0);
    e.gpu.indexCount = static_cast<GLsizei>(indices.size());
    // Kept so that release can subtract exactly what was added: 24 vertices and 36 indices make
    // 768 + 144 = 912 bytes.
    e.gpuBytes = data.size() * sizeof(float) + indices.size() * sizeof(uint32_t);
    meshBytes_ += e.gpuBytes;
    return e.gpu;
}

GLuint GpuCache::texture(const std::shared_ptr<const engine::Texture2D>& t) {
    if (!t || t->width() <= 0 || t->height() <= 0) return white_;
    TextureEntry& e = textures_[t.get()];
    // Testing for expiry is enough: the caller holds a live texture at this address, so an entry
    // whose source still lives belongs to that same texture.
    if (e.id && e.source.expired()) { // a new texture where a dead one lived
        glDeleteTextures(1, &e.id);
        e = {};
    }
    if (!e.id) {
        glGenTextures(1, &e.id);
        e.source = t;
        glBindTexture(GL_TEXTURE_2D, e.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Pixels are sent again only when the revision has changed, so an unchanged texture costs a
    // lookup.
    if (e.revision != t->revision()) {
        glBindTexture(GL_TEXTURE_2D, e.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // At an unchanged size the existing storage is overwritten; a new size needs new storage.
        if (e.width != t->width() || e.height != t->height())
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->pixels().data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), t->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            t->pixels().data());
        // The minifying filter set above reads the smaller levels, so they are made anew from the
        // new pixels.
        glGenerateMipmap(GL_TEXTURE_2D);
        e.revision = t->revision();
        e.width = t->width();
        e.height = t->height();
    }
    return e.id;
}

// Frees the GL objects of meshes and textures that no longer exist. Without it they would stay
// until their address was used again or the cache was destroyed.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second);
            // erase returns the following entry, so the loop steps forward itself only when
            // nothing was removed.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform::gl
