/*
 * Builds the geometry of the built-in shapes, reads meshes from JSON and measures their extent.
 * The helpers append to a mesh's parallel arrays, where positions, normals and uvs hold one entry
 * per vertex and triangles holds indices into them, three per triangle. The shapes are built
 * together on first request and then shared as const, while JSON meshes are made anew on each
 * call. A static initializer registers the loader that parses a file and passes the result to
 * fromJson; its failures surface as DataError.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Resources.h"

#include <array>
#include <cmath>
#include <fstream>
#include <set>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a quad whose corners are given clockwise as seen from the front.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    // Taken before the corners are pushed, so it is the index of the first one. The second quad of
    // a box gets base 4 and the triangles 4,5,6 and 4,6,7.
    auto base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(normal);
    }
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Every face owns its four corners because a vertex carries only one normal; sharing them would
// round the edges. That makes 6 x 4 = 24 vertices and 36 indices instead of 8 shared corners.
std::shared_ptr<Mesh> makeBox() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    // Each face seen from outside, corners clockwise: bottom-left, top-left, top-right, bottom-right.
    addQuad(*m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1}); // front (-z)
    addQuad(*m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});      // back (+z)
    addQuad(*m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0}); // left
    addQuad(*m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});      // right
    addQuad(*m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});      // top
    addQuad(*m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0}); // bottom
    return m;
}

// Cells do not share vertices, so the texture repeats once per cell instead of stretching over the
// plane. With size 10 and 10 cells, step is 1, x0 runs from -5 to 4, and the mesh has 400
// vertices. A cell count of zero or less gives an empty mesh.
std::shared_ptr<Mesh> makePlane(float size, int cells) {
    auto m = std::make_shared<Mesh>();
    const float h = size / 2, step = size / static_cast<float>(cells);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            float x0 = -h + step * static_cast<float>(x), z0 = -h + step * static_cast<float>(z);
            addQuad(*m, {x0, 0, z0}, {x0, 0, z0 + step}, {x0 + step, 0, z0 + step}, {x0 + step, 0, z0},
                    {0, 1, 0});
        }
    return m;
}

std::shared_ptr<Mesh> makeQuad() {
    auto m = std::make_shared<Mesh>();
    addQuad(*m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    return m;
}

// Lays out a grid of (rings + 1) x (segments + 1) vertices from the top pole to the bottom one.
// The last column repeats the positions of the first but has u = 1 instead of 0, so the texture
// closes without running backwards across the seam. 12 rings and 24 segments give 13 x 25 = 325
// vertices.
std::shared_ptr<Mesh> makeSphere(int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float theta = v * kPi; // from the top
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2 * kPi;
            // A unit vector, so it serves as the normal as it is and, halved, as the position on a
            // sphere of radius 0.5.
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            m->positions.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uvs.push_back({u, v});
        }
    }
    // The row stride is segments + 1 because of the repeated seam column: with 24 segments, row 1
    // starts at 25.
    auto idx = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // At the poles one triangle of each quad would have no area: leave it out.
            if (r > 0) m->triangles.insert(m->triangles.end(), {idx(r, s), idx(r, s + 1), idx(r + 1, s + 1)});
            if (r < rings - 1)
                m->triangles.insert(m->triangles.end(), {idx(r, s), idx(r + 1, s + 1), idx(r + 1, s)});
        }
    return m;
}

// Each segment adds a side quad and one wedge of each cap, 4 + 3 + 3 = 10 vertices of its own, so
// the rims stay sharp: side and cap normals never meet in one vertex.
std::shared_ptr<Mesh> makeCylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    // h is half the height, so y runs from -1 to 1, while r is the full radius.
    const float r = 0.5f, h = 1.0f;
    for (int s = 0; s < segments; ++s) {
        float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        Vec3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        // One normal for the whole side quad, taken at its middle angle, which shades the side in
        // flat facets. With 24 segments the first spans 0 to 15 degrees and its normal points at
        // 7.5.
        Vec3 n = glm::normalize(Vec3(std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)));
        // Side, seen from outside: p1 lies to the right of p0.
        addQuad(*m, p0 + Vec3(0, -h, 0), p0 + Vec3(0, h, 0), p1 + Vec3(0, h, 0), p1 + Vec3(0, -h, 0), n);
        auto base = static_cast<uint32_t>(m->positions.size());
        for (Vec3 p : {Vec3(0, h, 0), p0 + Vec3(0, h, 0), p1 + Vec3(0, h, 0)}) {
            m->positions.push_back(p);
            m->normals.push_back({0, 1, 0});
            m->uvs.push_back({p.x + 0.5f, p.z + 0.5f});
        }
        // From above, p1 comes before p0 in clockwise order; the bottom cap is seen from below and
        // so keeps p0 first.
        m->triangles.insert(m->triangles.end(), {base, base + 2, base + 1});
        base = static_cast<uint32_t>(m->positions.size());
        for (Vec3 p : {Vec3(0, -h, 0), p0 + Vec3(0, -h, 0), p1 + Vec3(0, -h, 0)}) {
            m->positions.push_back(p);
            m->normals.push_back({0, -1, 0});
            m->uvs.push_back({p.x + 0.5f, p.z + 0.5f});
        }
        m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2});
    }
    return m;
}

// Replaces all normals with the sum of the face normals around each vertex. The cross product is
// left unnormalized, so its length, twice the triangle's area, weights larger faces more. A vertex
// used by one triangle gets that face's normal; a shared one gets a blend. The indices must
// already be in range.
void computeFlatNormals(Mesh& m) {
    m.normals.assign(m.positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        Vec3 a = m.positions[m.triangles[i]], b = m.positions[m.triangles[i + 1]],
             c = m.positions[m.triangles[i + 2]];
        // Clockwise front faces in a left-handed world: (b - a) x (c - a) points out of the front.
        Vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            m.normals[m.triangles[i + static_cast<size_t>(k)]] += n;
    }
    // A vertex in no triangle, or only in triangles without area, has a zero sum; normalizing that
    // would divide by zero, so it points up instead.
    for (Vec3& n : m.normals)
        n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
}

} // namespace

std::shared_ptr<const Mesh> Mesh::primitive(PrimitiveMesh kind) {
    // Built once, on the first call. The order here must match the indices in the switch below,
    // which are not the enum's own values.
    static const std::array<std::shared_ptr<const Mesh>, 5> meshes = {
        makeBox(), makeCylinder(24), makeSphere(12, 24), makePlane(10.0f, 10), makeQuad()};
    switch (kind) {
    case PrimitiveMesh::Box:
        return meshes[0];
    case PrimitiveMesh::Cylinder:
        return meshes[1];
    case PrimitiveMesh::Sphere:
        return meshes[2];
    case PrimitiveMesh::Plane:
        return meshes[3];
    case PrimitiveMesh::Quad:
        return meshes[4];
    default:
        return nullptr;
    }
}

// Positions are read first because their count is the limit for every index and the required
// length of the optional arrays. Triangles come before normals, since computed normals need them.
std::shared_ptr<Mesh> Mesh::fromJson(const Json& j) {
    static const std::set<std::string> keys = {"positions", "normals", "uvs", "triangles"};
    if (!j.is_object()) throw DataError("a mesh must be a JSON object");
    // Refusing unknown keys turns a misspelling such as "normal" into an error; otherwise the mesh
    // would load with computed normals and no hint why.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!keys.count(it.key())) throw DataError("unknown key \"" + it.key() + "\" in a mesh");
    if (!j.contains("positions") || !j["positions"].is_array()) throw DataError("a mesh needs \"positions\"");
    if (!j.contains("triangles") || !j["triangles"].is_array()) throw DataError("a mesh needs \"triangles\"");
    auto m = std::make_shared<Mesh>();
    for (const Json& p : j["positions"]) {
        Vec3 v;
        detail::readFloats<3>(&v.x, p);
        m->positions.push_back(v);
    }
    const size_t n = m->positions.size();
    const Json& tris = j["triangles"];
    if (tris.size() % 3 != 0) throw DataError("\"triangles\" must hold three indices per triangle");
    for (const Json& i : tris) {
        // The type test comes first, so get() never meets a string or a fraction. With 3
        // positions, 0 to 2 pass; with none, every index is refused. Later code indexes positions
        // without checking again.
        if (!i.is_number_integer() || i.get<long long>() < 0 || static_cast<size_t>(i.get<long long>()) >= n)
            throw DataError("triangle index out of range: " + i.dump());
        m->triangles.push_back(static_cast<uint32_t>(i.get<long long>()));
    }
    if (j.contains("normals")) {
        if (!j["normals"].is_array() || j["normals"].size() != n)
            throw DataError("\"normals\" needs one per position");
        for (const Json& p : j["normals"]) {
            Vec3 v;
            detail::readFloats<3>(&v.x, p);
            m->normals.push_back(v);
        }
    } else {
        computeFlatNormals(*m);
    }
    if (j.contains("uvs")) {
        if (!j["uvs"].is_array() || j["uvs"].size() != n) throw DataError("\"uvs\" needs one per position");
        for (const Json& p : j["uvs"]) {
            Vec2 v;
            detail::readFloats<2>(&v.x, p);
            m->uvs.push_back(v);
        }
    } else {
        m->uvs.assign(n, Vec2(0.0f));
    }
    return m;
}

void Mesh::boundsBox(Vec3& lo, Vec3& hi) const {
    // Starting from a real position keeps the origin out of the box: x values 2 and 4 give 2 to 4,
    // not 0 to 4.
    lo = hi = positions.empty() ? Vec3(0.0f) : positions[0];
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

// The middle of the box, not the average of the vertices: x values 0, 0 and 4 give 2.
Vec3 Mesh::boundsCenter() const {
    Vec3 lo, hi;
    boundsBox(lo, hi);
    return (lo + hi) * 0.5f;
}

Vec3 Mesh::boundsSize() const {
    Vec3 lo, hi;
    boundsBox(lo, hi);
    return hi - lo;
}

namespace {
// Nothing reads the constant; initializing it is what performs the registration during static
// initialization.
[[maybe_unused]] const bool kLoader = [] {
    Resources::registerLoader(typeid(Mesh), {".mesh.json"},
                              [](const std::filesystem::path& file, const std::string&) {
                                  std::ifstream in(file);
                                  if (!in) throw DataError("cannot open " + file.string());
                                  Json j;
                                  // Only parsing is wrapped, so the errors fromJson throws keep
                                  // their own wording.
                                  try {
                                      j = Json::parse(in);
                                  } catch (const std::exception& e) {
                                      throw DataError(std::string("not valid JSON: ") + e.what());
                                  }
                                  return std::static_pointer_cast<Asset>(Mesh::fromJson(j));
                              });
    return true;
}();
} // namespace

} // namespace engine
