/*
 * Thins a mesh or cuts it up by laying a grid of cubic cells over its bounds. One function merges
 * the points that share a cell and rebuilds the triangles on what is left; the other keeps the
 * points as they are and hands whole triangles out to cells. Both build new meshes or return
 * nothing, and leave the source untouched, so a caller can go on with the mesh it passed in. They
 * share no state.
 */
#include "platform/gl/MeshLod.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace platform::gl {

std::shared_ptr<engine::Mesh> simplifiedMesh(const engine::Mesh& m, int cells) {
    const size_t triangleCount = m.triangles.size() / 3;
    if (triangleCount < kLodMinTriangles || m.positions.empty()) return nullptr;
    const engine::Vec3 size = m.boundsSize(), center = m.boundsCenter();
    const float longest = std::max({size.x, size.y, size.z});
    if (!(longest > 0)) return nullptr;
    const float cell = longest / static_cast<float>(std::max(cells, 1));
    const engine::Vec3 origin = center - size * 0.5f;
    const bool hasNormals = m.normals.size() >= m.positions.size();
    const bool hasUvs = m.uvs.size() >= m.positions.size();

    // Points in one cell become one, at their average; points whose normals point different ways stay
    // apart (by the normal's main axis and sign), so a box's sides keep their own shading.
    struct Merged {
        engine::Vec3 sum{0.0f}, normal{0.0f};
        engine::Vec2 uv{0.0f};
        int count = 0;
        uint32_t index = 0;
    };
    // A point's cell plus the side its normal faces. With 8 cells over a length of 16 a cell is 2
    // wide, so x offsets 0.5 and 1.9 share cell 0; a normal of (0, -1, 0) has axis 1 and gives
    // side 3.
    auto key = [&](size_t i) {
        engine::Vec3 q = (m.positions[i] - origin) / cell;
        int side = 0;
        if (hasNormals) {
            engine::Vec3 n = m.normals[i], a = glm::abs(n);
            int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
            side = axis * 2 + (n[axis] < 0 ? 1 : 0);
        }
        return std::make_tuple(static_cast<long>(std::floor(q.x)), static_cast<long>(std::floor(q.y)),
                               static_cast<long>(std::floor(q.z)), side);
    };
    std::map<std::tuple<long, long, long, int>, Merged> merged;
    // Pointers into the map stay valid while it grows, as its nodes do not move.
    std::vector<Merged*> of(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Merged& g = merged[key(i)];
        g.sum += m.positions[i];
        if (hasNormals) g.normal += m.normals[i];
        // The uv is the first point's, not an average, so the count must be raised after this
        // test.
        if (hasUvs && g.count == 0) g.uv = m.uvs[i];
        ++g.count;
        of[i] = &g;
    }
    auto out = std::make_shared<engine::Mesh>();
    out->name = m.name + " (far)";
    for (auto& [k, g] : merged) {
        g.index = static_cast<uint32_t>(out->positions.size());
        out->positions.push_back(g.sum / static_cast<float>(g.count));
        float len = glm::length(g.normal);
        // Without source normals the sum is zero, and the point gets an upward normal instead of a
        // division by zero.
        out->normals.push_back(len > 1e-6f ? g.normal / len : engine::Vec3(0, 1, 0));
        out->uvs.push_back(g.uv);
    }
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> seen;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        if (a >= of.size() || b >= of.size() || c >= of.size()) continue;
        uint32_t ia = of[a]->index, ib = of[b]->index, ic = of[c]->index;
        if (ia == ib || ib == ic || ia == ic) continue;
        // The same triangle twice (any rotation of its corners) is drawn once.
        auto rotated = ia < ib && ia < ic ? std::make_tuple(ia, ib, ic)
                       : ib < ic          ? std::make_tuple(ib, ic, ia)
                                          : std::make_tuple(ic, ia, ib);
        // The smallest index leads and the cyclic order is kept: (7, 2, 5) and (5, 7, 2) both
        // become (2, 5, 7), while a triangle wound the other way stays a separate one.
        if (!seen.insert(rotated).second) continue;
        out->triangles.insert(out->triangles.end(), {ia, ib, ic});
    }
    if (out->triangles.empty() || out->triangles.size() / 3 > triangleCount * 2 / 3) return nullptr;
    return out;
}

std::vector<std::shared_ptr<const engine::Mesh>> meshParts(const engine::Mesh& m, int cells) {
    const size_t triangleCount = m.triangles.size() / 3;
    const engine::Vec3 size = m.boundsSize(), center = m.boundsCenter();
    const float longest = std::max({size.x, size.y, size.z});
    if (triangleCount < kPartsMinTriangles || !(longest >= kPartsMinLength) || m.positions.empty()) return {};
    // 256 triangles give 2 cells across, 640 give 5, and from 1024 on the default limit of 8
    // holds.
    const int across = std::clamp(static_cast<int>(triangleCount / 128), 2, std::max(cells, 2));
    const float cell = longest / static_cast<float>(across);
    const engine::Vec3 origin = center - size * 0.5f;
    const bool hasNormals = m.normals.size() >= m.positions.size();
    const bool hasUvs = m.uvs.size() >= m.positions.size();
    const auto count = static_cast<uint32_t>(m.positions.size());

    struct Part {
        std::shared_ptr<engine::Mesh> mesh;
        std::unordered_map<uint32_t, uint32_t> index; // the mesh's point -> the part's
    };
    std::map<std::tuple<long, long, long>, Part> parts;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const uint32_t corner[3] = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
        if (corner[0] >= count || corner[1] >= count || corner[2] >= count) continue;
        // The centre decides for the whole triangle, so it lands in one part and is not split; a
        // part may reach past its cell.
        const engine::Vec3 mid =
            (m.positions[corner[0]] + m.positions[corner[1]] + m.positions[corner[2]]) / 3.0f;
        const engine::Vec3 q = (mid - origin) / cell;
        Part& p = parts[{static_cast<long>(std::floor(q.x)), static_cast<long>(std::floor(q.y)),
                         static_cast<long>(std::floor(q.z))}];
        if (!p.mesh) {
            p.mesh = std::make_shared<engine::Mesh>();
            p.mesh->name = m.name + " (part)";
        }
        for (uint32_t c : corner) {
            // The new index is the point count before the push, so it names the slot filled next.
            // A point on a border is copied into both parts.
            auto [at, added] = p.index.try_emplace(c, static_cast<uint32_t>(p.mesh->positions.size()));
            if (added) {
                p.mesh->positions.push_back(m.positions[c]);
                if (hasNormals) p.mesh->normals.push_back(m.normals[c]);
                if (hasUvs) p.mesh->uvs.push_back(m.uvs[c]);
            }
            p.mesh->triangles.push_back(at->second);
        }
    }
    if (parts.size() < 2) return {};
    std::vector<std::shared_ptr<const engine::Mesh>> out;
    out.reserve(parts.size());
    for (auto& [k, p] : parts)
        out.push_back(std::move(p.mesh));
    return out;
}

} // namespace platform::gl
