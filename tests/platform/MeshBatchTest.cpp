// What the renderer works out per mesh before drawing: face groups that may be left out when they
// face away, and the coarse stand-ins of small round primitives. No GL needed.
#include "engine/render/Mesh.h"
#include "platform/gl/GpuCache.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using engine::Mesh;
using engine::PrimitiveMesh;
using platform::gl::buildMeshInfo;
using platform::gl::frontSign;

engine::Vec3 front(const Mesh& m, size_t t) {
    const auto& p = m.positions;
    uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    return glm::cross(p[b] - p[a], p[c] - p[a]) * frontSign();
}

TEST(MeshFaceGroups, GroupTheBoxIntoItsSixSidesFacingOut) {
    auto box = Mesh::primitive(PrimitiveMesh::Box);
    auto info = buildMeshInfo(*box);
    ASSERT_EQ(info.groups.size(), 6u);
    for (const auto& g : info.groups) {
        EXPECT_EQ(g.triangles.size(), 6u);
        // Each side's front points away from the middle, as its vertex normals do.
        EXPECT_GT(glm::dot(g.normal, g.point), 0.0f);
        for (uint32_t i : g.triangles)
            EXPECT_GT(glm::dot(g.normal, box->normals[i]), 0.99f);
    }
    EXPECT_NEAR(info.radius, std::sqrt(0.75f), 1e-4f);
}

TEST(MeshFaceGroups, KeepEveryTriangleOfEveryPrimitiveOnce) {
    for (PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Cylinder, PrimitiveMesh::Sphere,
                               PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
        auto m = Mesh::primitive(kind);
        ASSERT_TRUE(m);
        auto info = buildMeshInfo(*m);
        size_t kept = 0;
        for (const auto& g : info.groups) {
            kept += g.triangles.size();
            for (size_t t = 0; t < g.triangles.size(); t += 3) {
                engine::Vec3 a = m->positions[g.triangles[t]];
                // Every triangle of a group lies in the group's plane and faces its way.
                EXPECT_NEAR(glm::dot(g.normal, a - g.point), 0.0f, 1e-3f) << static_cast<int>(kind);
            }
        }
        size_t drawable = 0;
        for (size_t t = 0; t + 2 < m->triangles.size(); t += 3)
            if (glm::length(front(*m, t)) > 1e-12f) drawable += 3;
        EXPECT_EQ(kept, drawable) << static_cast<int>(kind);
    }
}

TEST(MeshFaceGroups, PrimitivesFaceTheWayTheirNormalsPoint) {
    // The renderer culls by winding; a primitive wound the other way would be drawn inside out.
    for (PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Cylinder, PrimitiveMesh::Sphere,
                               PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
        auto m = Mesh::primitive(kind);
        for (size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
            engine::Vec3 f = front(*m, t);
            if (glm::length(f) < 1e-12f) continue;
            engine::Vec3 n = m->normals[m->triangles[t]] + m->normals[m->triangles[t + 1]] +
                             m->normals[m->triangles[t + 2]];
            ASSERT_GT(glm::dot(f, n), 0.0f)
                << "primitive " << static_cast<int>(kind) << " triangle " << t / 3;
        }
    }
}

TEST(LowDetailMeshes, StandInForSpheresAndCylindersOfTheSameSizeFacingOut) {
    struct Case {
        PrimitiveMesh kind;
        float halfHeight;
    } cases[] = {{PrimitiveMesh::Sphere, 0.5f}, {PrimitiveMesh::Cylinder, 1.0f}};
    for (const Case& c : cases) {
        auto coarse = platform::gl::lowDetailMesh(c.kind);
        auto fine = Mesh::primitive(c.kind);
        ASSERT_TRUE(coarse);
        EXPECT_LT(coarse->triangles.size(), fine->triangles.size() / 2);
        EXPECT_NEAR(coarse->boundsSize().y, c.halfHeight * 2, 1e-4f);
        EXPECT_NEAR(coarse->boundsSize().x, 1.0f, 1e-4f);
        for (size_t t = 0; t + 2 < coarse->triangles.size(); t += 3) {
            engine::Vec3 mid =
                (coarse->positions[coarse->triangles[t]] + coarse->positions[coarse->triangles[t + 1]] +
                 coarse->positions[coarse->triangles[t + 2]]) /
                3.0f;
            EXPECT_GT(glm::dot(front(*coarse, t), mid), 0.0f) << "triangle " << t / 3 << " faces in";
        }
    }
    EXPECT_EQ(platform::gl::lowDetailMesh(PrimitiveMesh::Box), nullptr);
}

} // namespace
