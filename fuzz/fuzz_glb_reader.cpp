// Feeds random bytes to the model reader. Any crash or sanitizer report stops the run; a file that is
// taken must hold only what the reader promises (indices inside their vertices, parents before the
// tree is walked, key times that rise).
#include "engine/render/GltfReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::gltf::SceneData s;
    std::string error;
    if (!engine::gltf::readGlb(data, size, s, error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    for (const auto& m : s.meshes)
        for (const auto& p : m.primitives) {
            if (p.indices.size() % 3 != 0) std::abort();
            for (uint32_t i : p.indices)
                if (i >= p.positions.size()) std::abort();
            if (!p.normals.empty() && p.normals.size() != p.positions.size()) std::abort();
        }
    for (const auto& n : s.nodes) {
        if (n.parent >= static_cast<int>(s.nodes.size())) std::abort();
        if (n.mesh >= static_cast<int>(s.meshes.size())) std::abort();
    }
    for (const auto& a : s.animations)
        for (const auto& c : a.channels) {
            if (c.times.size() != c.values.size()) std::abort();
            for (size_t i = 1; i < c.times.size(); ++i)
                if (c.times[i] < c.times[i - 1]) std::abort();
        }
    return 0;
}
