// Load time of the model set: every .glb under assets/models read from memory into the engine's meshes,
// materials and clips, as a headless run (no pictures decoded) and as the window does (pictures decoded).
// Counters: files, vertices and triangles per pass, the bytes their vertex and index data take, and the
// bytes of the decoded pictures (four a pixel, as the window uploads them).
#include "engine/Engine.h"
#include "engine/render/Model.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

std::vector<std::vector<uint8_t>> modelFiles() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(SWITCHYARD_SOURCE_DIR "/assets/models"))
        if (e.path().extension() == ".glb") {
            std::ifstream in(e.path(), std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return out;
}

void loadModelSet(benchmark::State& state) {
    const bool decode = state.range(0) != 0;
    const auto files = modelFiles();
    size_t vertices = 0, triangles = 0, pictureBytes = 0;
    for (auto _ : state) {
        vertices = triangles = pictureBytes = 0;
        for (const auto& bytes : files) {
            auto m = engine::Model::fromGlb(bytes, "bench", decode);
            std::set<const engine::Texture2D*> pictures; // a picture shared by parts is uploaded once
            for (const auto& n : m->nodes)
                for (const auto& p : n.parts) {
                    vertices += p.mesh->positions.size();
                    triangles += p.mesh->triangles.size() / 3;
                    if (p.material && p.material->texture &&
                        pictures.insert(p.material->texture.get()).second)
                        pictureBytes += static_cast<size_t>(p.material->texture->width()) *
                                        static_cast<size_t>(p.material->texture->height()) * 4;
                }
            benchmark::DoNotOptimize(m);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["triangles"] = static_cast<double>(triangles);
    // Position, normal and uv (32 bytes) a vertex and 4 bytes an index, as a GPU copy would hold them.
    state.counters["meshMiB"] = static_cast<double>(vertices * 32 + triangles * 12) / (1024.0 * 1024.0);
    state.counters["pictureKiB"] = static_cast<double>(pictureBytes) / 1024.0;
}
BENCHMARK(loadModelSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
