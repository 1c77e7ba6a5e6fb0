#include "platform/gl/GpuCache.h"

#include <cstddef>
#include <vector>

namespace platform::gl {

namespace {
void release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    m = {};
}
} // namespace

GpuCache::GpuCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &instances_);
}

GpuCache::~GpuCache() {
    for (auto& [k, e] : meshes_) release(e.gpu);
    for (auto& [k, e] : textures_) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &instances_);
}

void GpuCache::pointInstances(size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    auto at = [&](size_t offset) { return reinterpret_cast<const void*>(first * sizeof(MeshInstance) + offset); };
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, model) + i * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(8 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, normal) + i * 16));
}

const GpuMesh* GpuCache::mesh(const std::shared_ptr<const engine::Mesh>& m) {
    if (!m || m->triangles.empty() || m->positions.empty()) return nullptr;
    auto it = meshes_.find(m.get());
    if (it != meshes_.end()) {
        if (!it->second.source.expired()) return &it->second.gpu;
        release(it->second.gpu); // a new mesh where a dead one lived
        meshes_.erase(it);
    }
    // Interleaved position, normal, uv.
    std::vector<float> data;
    data.reserve(m->positions.size() * 8);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        engine::Vec3 p = m->positions[i];
        engine::Vec3 n = i < m->normals.size() ? m->normals[i] : engine::Vec3(0, 1, 0);
        engine::Vec2 uv = i < m->uvs.size() ? m->uvs[i] : engine::Vec2(0);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    MeshEntry e;
    e.source = m;
    glGenVertexArrays(1, &e.gpu.vao);
    glBindVertexArray(e.gpu.vao);
    glGenBuffers(1, &e.gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &e.gpu.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->triangles.size() * sizeof(uint32_t)),
                 m->triangles.data(), GL_STATIC_DRAW);
    e.gpu.indexCount = static_cast<GLsizei>(m->triangles.size());
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint a = 3; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    pointInstances(0);
    glBindVertexArray(0);
    return &(meshes_[m.get()] = e).gpu;
}

GLuint GpuCache::texture(const std::shared_ptr<const engine::Texture2D>& t) {
    if (!t || t->width() <= 0 || t->height() <= 0) return white_;
    TextureEntry& e = textures_[t.get()];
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
    if (e.revision != t->revision()) {
        glBindTexture(GL_TEXTURE_2D, e.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (e.width != t->width() || e.height != t->height())
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t->pixels().data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width(), t->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            t->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        e.revision = t->revision();
        e.width = t->width();
        e.height = t->height();
    }
    return e.id;
}

void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            release(it->second.gpu);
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
