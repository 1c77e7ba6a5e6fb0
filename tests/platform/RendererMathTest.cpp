// What the renderer works out before it draws, without GL: which objects a view may leave out, where the
// sun's shadow maps look, and the simplified stand-ins of detailed meshes.
#include "engine/render/Mesh.h"
#include "platform/gl/Culling.h"
#include "platform/gl/MeshLod.h"
#include "platform/gl/ShadowFit.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>

namespace {

using namespace platform::gl;

// A perspective view as the engine's cameras make it (left-handed, looking along +z).
struct View {
    glm::vec3 eye, forward, right, up;
    float fov, aspect, nearPlane, farPlane;
    glm::mat4 viewProj() const {
        glm::mat4 view = glm::lookAtLH(eye, eye + forward, up);
        return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearPlane, farPlane) * view;
    }
};

View randomView(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1, 1), fov(20, 100), asp(0.5f, 2.5f);
    glm::vec3 f;
    do
        f = {u(rng), u(rng) * 0.6f, u(rng)};
    while (glm::length(f) < 0.2f);
    f = glm::normalize(f);
    glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
    glm::vec3 up = glm::cross(f, r);
    return {{u(rng) * 50, u(rng) * 10 + 5, u(rng) * 50}, f, r, up, fov(rng), asp(rng), 0.3f, 400.0f};
}

// True when the point shows on screen: inside the clip volume.
bool onScreen(const glm::mat4& viewProj, glm::vec3 p) {
    glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
    return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w;
}

TEST(ViewCulling, NeverLeavesOutASphereWithAPointOnScreenAndDropsThoseBehindTheEye) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1), rad(0.05f, 12.0f);
    int visible = 0, behind = 0;
    for (int viewIndex = 0; viewIndex < 60; ++viewIndex) {
        View v = randomView(rng);
        const glm::mat4 vp = v.viewProj();
        const float drawDistance = 250.0f;
        ViewVolume vol = viewVolume(vp, v.eye, v.forward, drawDistance);
        for (int k = 0; k < 400; ++k) {
            glm::vec3 c = v.eye + glm::vec3(u(rng), u(rng), u(rng)) * 300.0f;
            float r = rad(rng);
            // Sample the sphere: its centre, its surface along many directions, half way out.
            bool seen = false;
            for (int s = 0; s < 64 && !seen; ++s) {
                glm::vec3 d(u(rng), u(rng), u(rng));
                if (glm::length(d) < 1e-3f) continue;
                glm::vec3 p = c + glm::normalize(d) * r * (s % 2 ? 1.0f : 0.5f);
                seen = onScreen(vp, p) && glm::dot(p - v.eye, v.forward) <= drawDistance;
            }
            if (onScreen(vp, c) && glm::dot(c - v.eye, v.forward) <= drawDistance) seen = true;
            if (seen) {
                ++visible;
                EXPECT_TRUE(mayBeSeen(vol, c, r)) << "view " << viewIndex << " sphere " << k;
            }
            if (glm::dot(c - v.eye, v.forward) < -r - v.nearPlane) {
                ++behind;
                EXPECT_FALSE(mayBeSeen(vol, c, r)) << "behind the eye, view " << viewIndex << " sphere " << k;
            }
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(visible, 500);
    EXPECT_GT(behind, 500);
}

TEST(ViewCulling, LeavesOutWhatLiesPastTheDrawDistanceOnlyWhenWhollyBeyondIt) {
    View v{{0, 2, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 60, 16.0f / 9.0f, 0.3f, 1000.0f};
    ViewVolume vol = viewVolume(v.viewProj(), v.eye, v.forward, 300.0f);
    struct Case {
        float z, radius;
        bool kept;
    } cases[] = {{100, 1, true}, {299, 1, true}, {305, 10, true}, {305, 1, false}, {900, 50, false}};
    for (const Case& c : cases)
        EXPECT_EQ(mayBeSeen(vol, {0, 2, c.z}, c.radius), c.kept) << "at " << c.z << " radius " << c.radius;
    ViewVolume unlimited = viewVolume(v.viewProj(), v.eye, v.forward, 0.0f);
    EXPECT_TRUE(mayBeSeen(unlimited, {0, 2, 900}, 1)) << "no draw distance: the far plane alone decides";
}

ShadowCamera shadowCamera(const View& v) {
    ShadowCamera c;
    c.eye = v.eye;
    c.forward = v.forward;
    c.right = v.right;
    c.up = v.up;
    c.fieldOfView = v.fov;
    c.aspect = v.aspect;
    return c;
}

// Only thin level slabs on the ground cast nothing: a raised roof, a tilted ramp, a narrow rail or a
// tall box still do, whichever way the slab is turned or scaled.
TEST(ShadowCasters, OnlyThinLevelSlabsLyingOnTheGroundAreLeftOut) {
    const glm::vec3 unitMin(-0.5f), unitMax(0.5f);
    auto placed = [](glm::vec3 at, glm::vec3 size, float yawDeg, float pitchDeg) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
        m = glm::rotate(m, glm::radians(yawDeg), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(pitchDeg), glm::vec3(1, 0, 0));
        return glm::scale(m, size);
    };
    struct Case {
        const char* what;
        glm::vec3 at, size;
        float yaw, pitch;
        bool slab;
    };
    const Case cases[] = {
        {"ground tile, top at 0", {0, -0.1f, 0}, {40, 0.2f, 40}, 0, 0, true},
        {"tarmac on the ground, turned", {5, 0.05f, 3}, {60, 0.1f, 8}, 37, 0, true},
        {"shelter roof 3 m up", {0, 3.0f, 0}, {10, 0.2f, 5}, 0, 0, false},
        {"ramp tilted 10 degrees", {0, 0.0f, 0}, {40, 0.2f, 40}, 0, 10, false},
        {"rail: long but narrow", {0, 0.1f, 0}, {40, 0.2f, 0.1f}, 0, 0, false},
        {"narrow platform edge", {0, 0.1f, 0}, {30, 0.2f, 3}, 0, 0, false},
        {"platform 1 m tall", {0, 0.5f, 0}, {30, 1.0f, 6}, 0, 0, false},
        {"thin slab, 45 degrees round", {0, -0.1f, 0}, {6, 0.2f, 6}, 45, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isGroundSlab(unitMin, unitMax, placed(c.at, c.size, c.yaw, c.pitch)), c.slab) << c.what;
    // A mesh whose own bounds are not centred: the slab's underside is what counts.
    EXPECT_TRUE(isGroundSlab({0, 0, 0}, {1, 1, 1}, glm::scale(glm::mat4(1.0f), {20, 0.1f, 20})));
    EXPECT_FALSE(isGroundSlab({0, 5, 0}, {1, 6, 1}, glm::scale(glm::mat4(1.0f), {20, 0.1f, 20})));
}

TEST(ShadowFit, EveryPointOfTheSliceAndWhatCastsIntoItFromTheSunLiesInTheMap) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1), unit(0, 1);
    for (int i = 0; i < 200; ++i) {
        View v = randomView(rng);
        glm::vec3 sun = glm::normalize(glm::vec3(u(rng), -0.3f - unit(rng), u(rng)));
        const float from = 0.3f + unit(rng) * 20, to = from + 5 + unit(rng) * 100, behind = 80;
        ShadowCascade fit = fitShadowCascade(shadowCamera(v), from, to, sun, 1024, behind);
        const float tanV = std::tan(glm::radians(v.fov) * 0.5f);
        for (int k = 0; k < 50; ++k) {
            // A point of the slice: at a depth between from and to, anywhere across the view there.
            float d = from + (to - from) * unit(rng);
            glm::vec3 p =
                v.eye + v.forward * d + v.up * (u(rng) * d * tanV) + v.right * (u(rng) * d * tanV * v.aspect);
            for (glm::vec3 q : {p, p - sun * (behind * unit(rng))}) {
                glm::vec4 c = fit.viewProj * glm::vec4(q, 1.0f);
                EXPECT_LE(std::abs(c.x), 1.0f + 1e-4f) << "view " << i;
                EXPECT_LE(std::abs(c.y), 1.0f + 1e-4f) << "view " << i;
                EXPECT_LE(std::abs(c.z), 1.0f + 1e-4f) << "view " << i;
            }
            if (HasFailure()) return;
        }
        // Nearer the sun means a smaller depth in the map, so the lookup compares the right way.
        glm::vec4 a = fit.viewProj * glm::vec4(v.eye + v.forward * from, 1.0f);
        glm::vec4 b = fit.viewProj * glm::vec4(v.eye + v.forward * from - sun * 5.0f, 1.0f);
        EXPECT_LT(b.z, a.z);
    }
}

TEST(ShadowFit, TheMapKeepsItsSizeAsTheViewTurnsAndMovesByWholeTexels) {
    View v{{3, 8, -4}, glm::normalize(glm::vec3(0.2f, -0.4f, 1)), {}, {}, 60, 16.0f / 9.0f, 0.3f, 1000};
    const glm::vec3 sun = glm::normalize(glm::vec3(0.4f, -0.8f, 0.3f));
    auto fitFor = [&](const View& w) {
        View x = w;
        x.right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), x.forward));
        x.up = glm::cross(x.forward, x.right);
        return fitShadowCascade(shadowCamera(x), 0.3f, 40, sun, 1024, 100);
    };
    ShadowCascade base = fitFor(v);
    // Turned: the same texel size, so edges do not swim as the follow camera swings round a curve.
    View turned = v;
    turned.forward = glm::normalize(glm::vec3(-0.7f, -0.2f, 0.5f));
    EXPECT_NEAR(fitFor(turned).texelWorld, base.texelWorld, base.texelWorld * 1e-3f);
    // Moved a little: a fixed world point lands on the same place within its texel.
    for (float step : {0.013f, 0.21f, 1.7f}) {
        View moved = v;
        moved.eye += glm::vec3(step, 0, step * 0.5f);
        ShadowCascade m = fitFor(moved);
        const glm::vec3 p(1.0f, 0.0f, 12.0f);
        glm::vec4 a = base.viewProj * glm::vec4(p, 1), b = m.viewProj * glm::vec4(p, 1);
        for (int axis = 0; axis < 2; ++axis) {
            float texels = (b[axis] - a[axis]) * 0.5f * 1024.0f;
            EXPECT_NEAR(texels, std::round(texels), 2e-2f) << "moved " << step << " axis " << axis;
        }
    }
}

std::shared_ptr<engine::Mesh> sphere(int rings, int segments) {
    auto m = std::make_shared<engine::Mesh>();
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float th = pi * r / rings, ph = 2 * pi * s / segments;
            glm::vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            m->positions.push_back(n * 2.0f + glm::vec3(5, 0, 0));
            m->normals.push_back(n);
            m->uvs.push_back({0, 0});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            m->triangles.insert(m->triangles.end(), {a, b, d, a, d, c});
        }
    return m;
}

TEST(FarMeshes, AStandInHasFewerTrianglesNoneDegenerateAndStaysWithinACellOfTheMesh) {
    auto m = sphere(24, 32);
    auto far = simplifiedMesh(*m, 8);
    ASSERT_TRUE(far);
    EXPECT_LT(far->triangles.size(), m->triangles.size() / 2);
    EXPECT_GT(far->triangles.size(), 30u) << "still a shape, not a few slivers";
    const float cell = 4.0f / 8.0f;
    for (size_t t = 0; t + 2 < far->triangles.size(); t += 3) {
        uint32_t a = far->triangles[t], b = far->triangles[t + 1], c = far->triangles[t + 2];
        ASSERT_LT(std::max({a, b, c}), far->positions.size());
        EXPECT_TRUE(a != b && b != c && a != c);
    }
    for (const glm::vec3& p : far->positions) {
        float fromCentre = glm::length(p - glm::vec3(5, 0, 0));
        EXPECT_LE(fromCentre, 2.0f + 1e-4f);
        EXPECT_GE(fromCentre, 2.0f - cell * std::sqrt(3.0f));
    }
    for (size_t i = 0; i < far->normals.size(); ++i)
        EXPECT_NEAR(glm::length(far->normals[i]), 1.0f, 1e-3f);
    // Its front faces still face the way the mesh's do: the winding of a triangle on the sphere's equator
    // tells which way that is.
    const size_t mid = m->triangles.size() / 2 / 3 * 3;
    auto side = [](const engine::Mesh& mesh, size_t t) {
        const auto& p = mesh.positions;
        glm::vec3 a = p[mesh.triangles[t]], b = p[mesh.triangles[t + 1]], c = p[mesh.triangles[t + 2]];
        return glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - glm::vec3(5, 0, 0));
    };
    const float meshSide = side(*m, mid) > 0 ? 1.0f : -1.0f;
    int outward = 0;
    for (size_t t = 0; t + 2 < far->triangles.size(); t += 3)
        if (side(*far, t) * meshSide > 0) ++outward;
    EXPECT_GT(outward, static_cast<int>(far->triangles.size() / 3) * 9 / 10);
}

TEST(FarMeshes, SmallMeshesAndDamagedIndicesGetNoStandInOrOneThatStaysInRange) {
    auto box = engine::Mesh::primitive(engine::PrimitiveMesh::Box);
    EXPECT_FALSE(simplifiedMesh(*box)) << "a box is already as simple as it gets";
    auto m = sphere(12, 16);
    m->triangles.insert(m->triangles.end(), {0, 1, 100000}); // one triangle pointing past the points
    auto far = simplifiedMesh(*m, 4);
    ASSERT_TRUE(far);
    for (uint32_t i : far->triangles)
        EXPECT_LT(i, far->positions.size());
}

// A stretch of track: a strip LENGTH long in x, 2 wide, STEPS quads along it, each step its own points
// (as rails made from a profile swept along a curve are), normals up, uvs running along.
std::shared_ptr<engine::Mesh> strip(float length, int steps) {
    auto m = std::make_shared<engine::Mesh>();
    for (int i = 0; i < steps; ++i) {
        const float x0 = length * static_cast<float>(i) / static_cast<float>(steps);
        const float x1 = length * static_cast<float>(i + 1) / static_cast<float>(steps);
        const auto base = static_cast<uint32_t>(m->positions.size());
        for (glm::vec3 p :
             {glm::vec3(x0, 0, -1), glm::vec3(x1, 0, -1), glm::vec3(x1, 0, 1), glm::vec3(x0, 0, 1)}) {
            m->positions.push_back(p);
            m->normals.push_back({0, 1, 0});
            m->uvs.push_back({p.x / length, p.z});
        }
        m->triangles.insert(m->triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return m;
}

using Corners = std::array<std::array<float, 8>, 3>; // position, normal, uv of each corner
std::multiset<Corners> cornersOf(const engine::Mesh& m) {
    std::multiset<Corners> out;
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Corners c{};
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = m.triangles[t + static_cast<size_t>(k)];
            if (i >= m.positions.size()) return {};
            const glm::vec3 p = m.positions[i], n = m.normals[i];
            const glm::vec2 uv = m.uvs[i];
            c[static_cast<size_t>(k)] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
        }
        out.insert(c);
    }
    return out;
}

TEST(MeshParts, ALongStretchIsCutIntoShortPartsThatTogetherHoldEveryTriangleOnceAsItWas) {
    // 1,600 triangles over 200 units: cut in eight, 25 units each.
    auto m = strip(200.0f, 800);
    auto parts = meshParts(*m, 8);
    ASSERT_EQ(parts.size(), 8u);
    std::multiset<Corners> together;
    for (const auto& part : parts) {
        ASSERT_TRUE(part);
        ASSERT_EQ(part->normals.size(), part->positions.size());
        ASSERT_EQ(part->uvs.size(), part->positions.size());
        const std::multiset<Corners> own = cornersOf(*part);
        ASSERT_EQ(own.size(), part->triangles.size() / 3) << "an index points past the part's points";
        together.insert(own.begin(), own.end());
        // Short, and no point kept that no triangle of the part uses.
        EXPECT_LE(part->boundsSize().x, 25.0f + 0.25f + 1e-3f);
        EXPECT_LE(part->positions.size(), part->triangles.size());
    }
    EXPECT_EQ(together, cornersOf(*m)) << "every triangle in one part, corners, winding and all unchanged";
}

TEST(MeshParts, ShortOrPlainMeshesStayWholeAndDamagedIndicesAreLeftOut) {
    EXPECT_TRUE(meshParts(*strip(20.0f, 400)).empty()) << "shorter than a part is worth";
    EXPECT_TRUE(meshParts(*strip(200.0f, 100)).empty()) << "too few triangles to gain from parts";
    EXPECT_TRUE(meshParts(*engine::Mesh::primitive(engine::PrimitiveMesh::Plane)).empty());
    // Fewer triangles, fewer parts: about a hundred and more in each.
    EXPECT_EQ(meshParts(*strip(200.0f, 200)).size(), 3u);
    auto damaged = strip(200.0f, 800);
    damaged->triangles.insert(damaged->triangles.end(), {0, 1, 999999});
    size_t kept = 0;
    for (const auto& part : meshParts(*damaged)) {
        for (uint32_t i : part->triangles)
            ASSERT_LT(i, part->positions.size());
        kept += part->triangles.size() / 3;
    }
    EXPECT_EQ(kept, 1600u);
}

} // namespace
