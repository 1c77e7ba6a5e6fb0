#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

enum class Mode { Ahead = 0, Turn = 1 };

class Holder : public Component {
  public:
    int count = 3;
    float speed = 4.0f;
    bool flag = false;
    std::string label = "x";
    Mode mode = Mode::Ahead;
    Vec3 offset{0, 0, 0};
    Ref<GameObject> target;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> list;
    Ref<GameObject> prefab;
    static void declare(TypeBuilder<Holder>& t) {
        t.field("count", &Holder::count)
            .field("speed", &Holder::speed)
            .field("flag", &Holder::flag)
            .field("label", &Holder::label)
            .field("mode", &Holder::mode)
            .field("offset", &Holder::offset)
            .field("target", &Holder::target)
            .field("peer", &Holder::peer)
            .field("list", &Holder::list)
            .field("prefab", &Holder::prefab);
    }
};
SY_COMPONENT(Holder);

class SceneDataTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        dir = fs::temp_directory_path() / ("sy_scene_" + std::to_string(::getpid()));
        fs::create_directories(dir / "res" / "Things");
        Resources::addRoot(dir / "res");
    }
    void TearDown() override {
        Resources::clearExtraRoots();
        Resources::clearCache();
        fs::remove_all(dir);
    }
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
};

const char* kTemplate = R"({
  "name": "crate", "tag": "railBlock",
  "components": [{"type": "Holder", "fields": {"count": 9, "target": {"ref": "lid"}, "peer": {"ref": "lid"}}}],
  "children": [
    {"name": "lid", "position": [0, 1, 0], "components": [{"type": "Holder", "fields": {"label": "lid"}}]}
  ]
})";

} // namespace

TEST_F(SceneDataTest, SceneFileSetsFieldsAndResolvesReferences) {
    write("res/Things/crate.json", kTemplate);
    auto scene = write("s.json", R"({"objects": [
      {"name": "A", "position": [1, 2, 3], "components": [{"type": "Holder", "fields": {
        "count": 5, "speed": 2.5, "flag": true, "label": "hello", "mode": 1, "offset": [1, 0, 0],
        "target": {"ref": "B/C"}, "list": [{"ref": "B"}, null], "prefab": {"asset": "Things/crate"}}}]},
      {"name": "B", "active": false, "children": [{"name": "C"}]},
      {"template": "Things/crate", "name": "placed", "position": [5, 0, 0]}
    ]})");
    ASSERT_TRUE(Engine::get().loadSceneNow(scene.string()));
    GameObject* a = GameObject::find("A");
    ASSERT_NE(a, nullptr);
    auto* h = a->getComponent<Holder>();
    EXPECT_EQ(h->count, 5);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hello");
    EXPECT_EQ(h->mode, Mode::Turn);
    ASSERT_TRUE(h->target);
    EXPECT_EQ(h->target->path(), "B/C");
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[0]->name(), "B");
    EXPECT_FALSE(h->list[1]);
    ASSERT_TRUE(h->prefab);
    EXPECT_TRUE(h->prefab->isTemplate());
    GameObject* placed = GameObject::find("placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "railBlock");
    EXPECT_EQ(placed->getComponent<Holder>()->target.get(), placed->transform().find("lid"))
        << "a template instance points inside itself";
}

TEST_F(SceneDataTest, InstantiateNamesCloneAndRemapsInnerReferences) {
    write("res/Things/crate.json", kTemplate);
    GameObject* t = Resources::loadTemplate("Things/crate");
    ASSERT_NE(t, nullptr);
    GameObject* outside = GameObject::create("outside");
    t->getComponent<Holder>()->list = {Ref<GameObject>(outside)};
    GameObject* c = instantiate(t, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(c->name(), "crate(Clone)");
    EXPECT_EQ(c->transform().childCount(), 1);
    auto* h = c->getComponent<Holder>();
    EXPECT_EQ(h->count, 9);
    GameObject* lid = c->transform().find("lid");
    EXPECT_EQ(h->target.get(), lid);
    EXPECT_EQ(h->peer.get(), lid->getComponent<Holder>());
    EXPECT_EQ(h->list[0].get(), outside) << "a reference outside the copied tree stays";
    EXPECT_FLOAT_EQ(lid->transform().position().x, 10.0f);
    EXPECT_FLOAT_EQ(lid->transform().position().y, 1.0f);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_FALSE(t->activeInHierarchy()) << "templates never run";
}

TEST_F(SceneDataTest, DamagedFilesAreRejectedWithFileObjectAndReason) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {R"({"objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})",
         "unknown component type \"NoSuchType\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"nope": 1}}]}]})",
         "unknown field \"nope\""},
        {R"({"objects": [{"name": "X", "colour": 1}]})", "unknown key \"colour\""},
        {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"target": {"ref": "Missing"}}}]}]})",
         "missing object 'Missing'"},
        {R"({"objects": [{"name": "X", "components": [{"type": "Holder", "fields": {"count": "five"}}]}]})",
         "Holder.count"},
        {R"({"objects": [{"name": "P", "children": [{"template": "Things/absent"}]}]})", "Things/absent"},
    };
    int i = 0;
    for (const Case& c : cases) {
        GameObject* survivor = GameObject::create("survivor");
        auto f = write("bad" + std::to_string(i++) + ".json", c.text);
        LogCapture cap;
        EXPECT_FALSE(Engine::get().loadSceneNow(f.string())) << c.text;
        EXPECT_TRUE(cap.contains(f.string())) << "names the file: " << c.text;
        EXPECT_TRUE(cap.contains(c.expect))
            << c.text << " logged: " << (cap.lines().empty() ? "" : cap.lines()[0]);
        EXPECT_EQ(GameObject::find("survivor"), survivor) << "the old scene stays";
        EXPECT_EQ(GameObject::find("X"), nullptr) << "nothing half-loaded";
        Engine::get().clearLoadFailed();
        destroy(survivor);
        Engine::get().frame(0.01);
    }
}

TEST_F(SceneDataTest, DumpShowsDeclaredFieldsAndReferencePaths) {
    auto scene = write("d.json", R"({"objects": [
      {"name": "A", "tag": "Player", "components": [{"type": "Holder", "fields": {"target": {"ref": "B"}}}]},
      {"name": "B", "active": false}]})");
    ASSERT_TRUE(Engine::get().loadSceneNow(scene.string()));
    Json d = SceneIO::dump();
    EXPECT_EQ(d["scene"], "d");
    ASSERT_EQ(d["objects"].size(), 2u);
    const Json& a = d["objects"][0];
    EXPECT_EQ(a["path"], "A");
    EXPECT_EQ(a["tag"], "Player");
    EXPECT_EQ(a["components"][0]["type"], "Holder");
    EXPECT_EQ(a["components"][0]["fields"]["target"], "B");
    EXPECT_EQ(a["components"][0]["fields"]["speed"], 4.0);
    EXPECT_EQ(d["objects"][1]["activeInHierarchy"], false);
    EXPECT_TRUE(d.contains("store"));
    EXPECT_TRUE(d.contains("files"));
}
