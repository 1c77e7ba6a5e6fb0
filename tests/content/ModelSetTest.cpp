// The shipped model set: every file reads, every model the shipped scenes and templates name is there,
// so no object of the game shows the placeholder box, and every animation the game plays moves objects
// that are there.
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Every track of every clip an animator or clip player of these objects plays, resolved from its own
// object as the game resolves it: a door leaf, a limb or the gun's lift that a clip misses stays still.
void expectEveryTrackFindsItsObject(engine::GameObject* o, std::map<std::string, int>& played) {
    using namespace engine;
    auto check = [&](const AnimationClip& clip, const std::string& what) {
        AnimationTargets found;
        clip.apply(o, 0.0f, &found);
        for (size_t i = 0; i < clip.tracks.size(); ++i)
            EXPECT_NE(found.objects[i], nullptr)
                << what << " on " << o->name() << ": nothing at '" << clip.tracks[i].path << "'";
        played[what] += static_cast<int>(clip.tracks.size());
    };
    for (Animator* a : o->getComponents<Animator>())
        if (a->controller)
            for (const auto& st : a->controller->states)
                if (st.clip) check(*st.clip, st.name);
    for (Animation* a : o->getComponents<Animation>())
        if (a->clip) check(*a->clip, "clip " + a->clip->name);
    for (GameObject* c : o->transform().children())
        expectEveryTrackFindsItsObject(c, played);
}

bool animates(const engine::Json& o) {
    for (const auto& c : o.value("components", engine::Json::array()))
        if (c["type"] == "Animator" || c["type"] == "Animation") return true;
    return false;
}

// A copy of an object tree with only its animators and clip players left on it.
engine::Json animatorsOnly(engine::Json o) {
    engine::Json kept = engine::Json::array();
    for (const auto& c : o.value("components", engine::Json::array()))
        if (c["type"] == "Animator" || c["type"] == "Animation") kept.push_back(c);
    o["components"] = kept;
    if (o.contains("children"))
        for (auto& c : o["children"])
            c = animatorsOnly(c);
    return o;
}

// The highest objects that animate or have a child that does (a clip may reach its player's siblings).
void collectAnimated(const engine::Json& objects, engine::Json& out) {
    for (const auto& o : objects) {
        bool here = animates(o);
        for (const auto& c : o.value("children", engine::Json::array()))
            here = here || animates(c);
        if (here)
            out.push_back(animatorsOnly(o));
        else if (o.contains("children"))
            collectAnimated(o["children"], out);
    }
}

TEST(ModelSet, EveryAnimationTheCareerPlaysFindsTheNodesItMoves) {
    engine::Engine::get().reset();
    engine::Resources::clearCache();
    // Only the parts of the career's scene that animate, with nothing but their animators and clip players
    // (the whole scene is slow to build under the sanitizers): the shape is what is looked at.
    std::ifstream in(kAssets / "scenes" / "Level1.json");
    engine::Json doc = engine::Json::parse(in);
    engine::Json animated = engine::Json::array();
    collectAnimated(doc["objects"], animated);
    ASSERT_GT(animated.size(), 10u);
    engine::Scene level;
    ASSERT_NO_THROW(engine::SceneIO::loadSceneJson(engine::Json{{"objects", animated}}, "Level1", level));
    std::map<std::string, int> played;
    for (engine::GameObject* root : level.roots())
        expectEveryTrackFindsItsObject(root, played);
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* train =
            engine::Resources::loadTemplate("Career/Trains/train" + std::to_string(i));
        ASSERT_NE(train, nullptr);
        expectEveryTrackFindsItsObject(train, played);
    }
    // The passengers' stride, the coaches' doors and the gun's moves come from the model files.
    for (const char* state : {"isWalking", "Idle", "Opening", "Closing"})
        EXPECT_GE(played[state], 2) << state;
    EXPECT_GE(played["clip gunOut"], 4);
    EXPECT_GE(played["clip gunAway"], 4);
    engine::Engine::get().reset();
}

} // namespace
