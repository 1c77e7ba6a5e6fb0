/*
 * Writes scene and template files into a temporary folder, loads them and checks the objects that
 * result, then damages the files and checks what the engine keeps running. Holder declares one
 * field of each kind the tests put in a file, so values and references can be compared after a
 * load, a copy or a dump. The fixture points the engine's shared resource settings at the folder
 * and undoes that afterwards. The tests of refused scenes queue a load and run one frame, because
 * that frame is where the load is tried and a fallback chosen.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Scene files store the number, so changing these values would change the meaning of files already
// written.
enum class Mode { Ahead = 0, Turn = 1 };

// The defaults differ from the values the scene file sets, so a field that was skipped on loading
// shows up in the comparisons. The dump test relies on the default speed of 4.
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
    // These strings are the keys allowed under "fields" in a scene or template file; a key that is
    // not declared here makes the load fail.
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
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("sy_scene_" + std::to_string(::getpid()));
        fs::create_directories(dir / "res" / "Things");
        // Templates are named relative to this root and without extension: "Things/crate" is
        // res/Things/crate.json.
        Resources::addRoot(dir / "res");
    }
    // Asset root, build list, resource roots and cache are shared by the process and would
    // otherwise leak into later tests, still pointing at a folder that is about to be deleted.
    void TearDown() override {
        setAssetRoot({});
        Engine::get().setBuildList({});
        Resources::clearExtraRoots();
        Resources::clearCache();
        fs::remove_all(dir);
    }
    // The name is relative to the test's folder, and its parent folder must exist already. An
    // existing file is replaced, and the stream closes before the function returns, so the text
    // can be loaded at once.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
};

// Both references name "lid", seen from the template's root. The type of the field decides what
// they become: target gets the child object, peer gets the Holder on it.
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
    // B/C stands later in the file than A and below an inactive object, yet the reference finds
    // it. References thus have to be resolved after the objects exist, and without skipping
    // inactive ones.
    EXPECT_EQ(h->target->path(), "B/C");
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[0]->name(), "B");
    // A null entry keeps its place in the list as an empty reference, so positions in the file and
    // in the vector agree.
    EXPECT_FALSE(h->list[1]);
    ASSERT_TRUE(h->prefab);
    EXPECT_TRUE(h->prefab->isTemplate());
    GameObject* placed = GameObject::find("placed");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "railBlock");
    // Compared by address with the child of this very instance, because a lid belonging to the
    // loaded template would carry the same name.
    EXPECT_EQ(placed->getComponent<Holder>()->target.get(), placed->transform().find("lid"))
        << "a template instance points inside itself";
}

TEST_F(SceneDataTest, InstantiateNamesCloneAndRemapsInnerReferences) {
    write("res/Things/crate.json", kTemplate);
    GameObject* t = Resources::loadTemplate("Things/crate");
    ASSERT_NE(t, nullptr);
    GameObject* outside = GameObject::create("outside");
    // Changed on the loaded template in memory, to give the copy one reference that leads out of
    // the tree.
    t->getComponent<Holder>()->list = {Ref<GameObject>(outside)};
    // The quaternion takes w first, so this is no rotation.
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
    // The lid's local (0, 1, 0) under a root placed at (10, 0, 0) gives (10, 1, 0) in the world.
    EXPECT_FLOAT_EQ(lid->transform().position().y, 1.0f);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_FALSE(t->activeInHierarchy()) << "templates never run";
}

TEST_F(SceneDataTest, DamagedFilesAreRejectedWithFileObjectAndReason) {
    // Each text has one fault, paired with a fragment that the log must contain.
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
    // Gives each case its own file name, so the check for the name in the log cannot be met by
    // another case's file.
    int i = 0;
    for (const Case& c : cases) {
        GameObject* survivor = GameObject::create("survivor");
        auto f = write("bad" + std::to_string(i++) + ".json", c.text);
        // The capture starts right before the load, so the log lines examined belong to it.
        LogCapture cap;
        EXPECT_FALSE(Engine::get().loadSceneNow(f.string())) << c.text;
        EXPECT_TRUE(cap.contains(f.string())) << "names the file: " << c.text;
        EXPECT_TRUE(cap.contains(c.expect))
            << c.text << " logged: " << (cap.lines().empty() ? "" : cap.lines()[0]);
        EXPECT_EQ(GameObject::find("survivor"), survivor) << "the old scene stays";
        EXPECT_EQ(GameObject::find("X"), nullptr) << "nothing half-loaded";
        Engine::get().clearLoadFailed();
        destroy(survivor);
        // Destruction waits for the end of a frame. Without this one, the next case would have two
        // objects called "survivor" and find() could return the old one.
        Engine::get().frame(0.01);
    }
}

namespace {

const char* kMenu = R"({"objects": [{"name": "Menu", "components": [{"type": "Holder"}]}]})";
// Uses the crate template in two ways, as the asset of a field and as a child placed in the tree,
// so a damaged crate file spoils a level whose own text is whole.
const char* kLevel = R"({"name": "Level1", "objects": [
  {"name": "Track", "components": [{"type": "Holder", "fields": {"label": "rails", "prefab": {"asset": "Things/crate"}}}]},
  {"name": "Station", "children": [{"template": "Things/crate", "name": "shed"}]}
]})";

// The mark itself is kept: cutting kMenu after "Me with its opening quote ends the text inside the
// word Menu. The mark has to occur in the text; otherwise npos plus the mark's length wraps round,
// and a four-character mark would leave just three characters.
std::string cutAfter(const std::string& text, const std::string& mark) {
    return text.substr(0, text.find(mark) + mark.size());
}

} // namespace

// A scene file caught half-written (its generator still at work) or damaged on disk, asked for while the
// game runs: it is refused with the file and the fault in the log, nothing of it is half-built, and the
// game goes on in a freshly loaded main menu instead of closing or staying behind its loading screen.
TEST_F(SceneDataTest, ASceneRefusedInGameFallsBackToAFreshMainMenu) {
    fs::create_directories(dir / "scenes");
    // With the asset root set, scenes can be asked for by bare name: "MainMenu" is read from
    // scenes/MainMenu.json.
    setAssetRoot(dir);
    Engine::get().setBuildList({"Splash", "MainMenu", "Level1"});
    write("scenes/MainMenu.json", kMenu);
    // Both files are written anew for each case. The last case leaves the level whole and cuts its
    // template; the others damage the level and keep the template whole.
    struct Case {
        const char* what;
        std::string level, crate;
        const char* expect;
    } cases[] = {
        {"cut in a string", cutAfter(kLevel, "\"rai"), kTemplate, "not valid JSON"},
        {"cut in an object", cutAfter(kLevel, "\"fields\": {"), kTemplate, "not valid JSON"},
        {"cut after a whole object", cutAfter(kLevel, "\"Things/crate\"}}}]}"), kTemplate, "not valid JSON"},
        {"empty", "", kTemplate, "not valid JSON"},
        {"zeros", std::string(512, '\0'), kTemplate, "not valid JSON"},
        {"objects of the wrong shape", R"({"objects": {"Track": 1}})", kTemplate,
         "needs an \"objects\" array"},
        {"a list", "[1, 2]", kTemplate, "must be a JSON object"},
        {"its template cut short", kLevel, cutAfter(kTemplate, "\"count\": 9"), "Things/crate"},
    };
    for (const Case& c : cases) {
        write("scenes/Level1.json", c.level);
        write("res/Things/crate.json", c.crate);
        // The crate file changes between cases, and a template still cached from an earlier case
        // would hide the cut one.
        Resources::clearCache();
        ASSERT_TRUE(Engine::get().loadSceneNow("MainMenu"));
        // This object is in no file, so it acts as a marker: it disappears if the menu is loaded
        // again and would stay if the running menu were merely kept.
        GameObject::create("LoadingScreen");
        LogCapture cap;
        // loadScene just queues the request; the frame after it tries the level, refuses it and
        // loads the menu.
        Engine::get().loadScene("Level1");
        Engine::get().frame(0.01);
        // loadFailed stays unset when a fallback scene could be shown. refusedScene tells
        // separately which scene was turned down.
        EXPECT_FALSE(Engine::get().loadFailed()) << c.what << ": the game goes on";
        EXPECT_EQ(Engine::get().refusedScene(), "Level1") << c.what;
        EXPECT_EQ(Engine::get().activeScene().name(), "MainMenu") << c.what;
        EXPECT_NE(GameObject::find("Menu"), nullptr) << c.what;
        EXPECT_EQ(GameObject::find("LoadingScreen"), nullptr) << c.what << ": the menu is loaded afresh";
        EXPECT_EQ(GameObject::find("Track"), nullptr) << c.what << ": nothing half-loaded";
        EXPECT_TRUE(cap.contains("Level1.json")) << c.what << ": names the file";
        EXPECT_TRUE(cap.contains(c.expect))
            << c.what << " logged: " << (cap.lines().empty() ? "" : cap.lines()[0]);
        EXPECT_TRUE(cap.contains("'Level1' cannot be loaded; back to 'MainMenu'")) << c.what;
        Engine::get().clearLoadFailed();
        // Each case refuses the same scene, so a value left standing would let the next case pass
        // without a refusal.
        Engine::get().clearRefusedScene();
    }
}

TEST_F(SceneDataTest, ARefusedMenuRestartsTheRunningSceneAndWithNoSceneToShowTheLoadFails) {
    fs::create_directories(dir / "scenes");
    setAssetRoot(dir);
    Engine::get().setBuildList({"Splash", "MainMenu", "Level1"});
    write("res/Things/crate.json", kTemplate);
    write("scenes/Level1.json", kLevel);
    write("scenes/MainMenu.json", cutAfter(kMenu, "\"Me"));

    // Home from a level whose menu is damaged: the level starts again rather than the game stopping.
    ASSERT_TRUE(Engine::get().loadSceneNow("Level1"));
    // A marker missing from the level file: its absence later proves that the level was built
    // again.
    GameObject::create("PauseDialog");
    Engine::get().loadScene("MainMenu");
    Engine::get().frame(0.01);
    EXPECT_FALSE(Engine::get().loadFailed());
    EXPECT_EQ(Engine::get().refusedScene(), "MainMenu");
    EXPECT_NE(GameObject::find("Track"), nullptr);
    EXPECT_EQ(GameObject::find("PauseDialog"), nullptr) << "the level is loaded afresh";

    // Both damaged: the running scene stays as it was, and says so.
    write("scenes/Level1.json", "{");
    // Both results are cleared so that the second part reads its own outcome.
    Engine::get().clearLoadFailed();
    Engine::get().clearRefusedScene();
    // A new marker, since the earlier one went with the reload. This time it must survive.
    GameObject::create("PauseDialog");
    {
        // The inner block ends the capture before the engine is reset for the last part.
        LogCapture cap;
        Engine::get().loadScene("Level1");
        Engine::get().frame(0.01);
        // Staying in the running scene does not count as a failed load, so a runner watching this
        // flag carries on.
        EXPECT_FALSE(Engine::get().loadFailed());
        EXPECT_NE(GameObject::find("PauseDialog"), nullptr);
        EXPECT_TRUE(cap.contains("the game stays in 'Level1'"));
    }

    // At start there is no scene to go back to: the load fails and the runner exits.
    Engine::get().reset();
    // The menu file is still the cut one, and after the reset there is no running scene to return
    // to.
    Engine::get().loadScene("MainMenu");
    Engine::get().frame(0.01);
    EXPECT_TRUE(Engine::get().loadFailed());
    EXPECT_EQ(Engine::get().refusedScene(), "MainMenu");
}

TEST_F(SceneDataTest, DumpShowsDeclaredFieldsAndReferencePaths) {
    auto scene = write("d.json", R"({"objects": [
      {"name": "A", "tag": "Player", "components": [{"type": "Holder", "fields": {"target": {"ref": "B"}}}]},
      {"name": "B", "active": false}]})");
    ASSERT_TRUE(Engine::get().loadSceneNow(scene.string()));
    Json d = SceneIO::dump();
    // The scene's name comes from the file name, d.json, as the text gives none.
    EXPECT_EQ(d["scene"], "d");
    ASSERT_EQ(d["objects"].size(), 2u);
    const Json& a = d["objects"][0];
    EXPECT_EQ(a["path"], "A");
    EXPECT_EQ(a["tag"], "Player");
    EXPECT_EQ(a["components"][0]["type"], "Holder");
    // A reference is dumped as the path of its target, so the output can be read without knowing
    // any object addresses.
    EXPECT_EQ(a["components"][0]["fields"]["target"], "B");
    // Not set in the file: the dump lists declared fields with their current values, defaults
    // included.
    EXPECT_EQ(a["components"][0]["fields"]["speed"], 4.0);
    // Inactive objects are dumped as well and carry their state.
    EXPECT_EQ(d["objects"][1]["activeInHierarchy"], false);
    EXPECT_TRUE(d.contains("store"));
    EXPECT_TRUE(d.contains("files"));
}
