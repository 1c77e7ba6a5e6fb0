// The shipped model set: every file reads, and every model the shipped scenes and templates name is
// there, so no object of the game shows the placeholder box.
#include "engine/Engine.h"
#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;
const fs::path kAssets = SWITCHYARD_SOURCE_DIR "/assets";

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void collectModels(const engine::Json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("model"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
        for (const auto& [k, v] : j.items())
            collectModels(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j)
            collectModels(v, out);
    }
}

TEST(ModelSet, EveryFileReadsWithMeshesAndMaterials) {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(kAssets / "models")) {
        if (e.path().extension() != ".glb") continue;
        SCOPED_TRACE(e.path().string());
        ++files;
        std::shared_ptr<engine::Model> m;
        ASSERT_NO_THROW(m = engine::Model::fromGlb(bytesOf(e.path()), e.path().string(), true));
        size_t parts = 0;
        for (const auto& n : m->nodes)
            for (const auto& p : n.parts) {
                ++parts;
                EXPECT_NE(p.material, nullptr) << n.name << " has a part without a material";
                EXPECT_FALSE(p.mesh->triangles.empty()) << n.name;
            }
        EXPECT_GT(parts, 0u);
        auto [lo, hi] = m->bounds();
        EXPECT_GE(lo.y, -7.0f) << "stands on its origin, not far below it";
        EXPECT_GT(hi.y, 0.0f);
    }
    EXPECT_GT(files, 40);
}

TEST(ModelSet, EveryModelTheShippedFilesNameExists) {
    std::set<std::string> named;
    for (const fs::path& dir : {kAssets / "scenes", kAssets / "resources"})
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            engine::Json j = engine::Json::parse(in, nullptr, false);
            if (!j.is_discarded()) collectModels(j, named);
        }
    EXPECT_GT(named.size(), 20u) << "the scenes and templates use the set";
    for (const std::string& path : named) {
        SCOPED_TRACE(path);
        ASSERT_EQ(path.rfind("Models/", 0), 0u);
        EXPECT_TRUE(fs::is_regular_file(kAssets / "models" / (path.substr(7) + ".glb")));
    }
}

} // namespace
