#include "engine/Engine.h"
#include "engine/script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class Target : public Component {
  public:
    std::vector<std::string> got;
    void hello(std::string s) { got.push_back(s); }
    void number(int n) { got.push_back(std::to_string(n)); }
    void scale(float f) { got.push_back(std::to_string(f)); }
    void pick(GameObject* g) { got.push_back(g ? g->name() : "none"); }
    static void declare(TypeBuilder<Target>& t) {
        t.handler("hello", &Target::hello)
            .handler("number", &Target::number)
            .handler("scale", &Target::scale)
            .handler("pick", &Target::pick);
    }
};
SY_COMPONENT(Target);

const std::string kScene = std::string(SWITCHYARD_TEST_DIR) + "/engine/fixtures/core/runner_scene.json";

struct RunResult {
    int exitCode;
    std::string log;
};

RunResult runGame(const std::string& args) {
    fs::path out = fs::temp_directory_path() / ("sy_runner_" + std::to_string(::getpid()) + ".log");
    std::string cmd = std::string(SWITCHYARD_BINARY) + " " + args + " > " + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

class RunnerTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        Engine::get().reset();
        dir = fs::temp_directory_path() / ("sy_runner_dir_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path script(const std::string& text) {
        fs::path p = dir / "s.txt";
        std::ofstream(p) << text;
        return p;
    }
};

} // namespace

TEST_F(RunnerTest, ScriptRunsAFixtureSceneAndWritesADump) {
    fs::path dump = dir / "state.json";
    auto s = script("# a comment\nwait 0.5\nframes 3\ndump " + dump.string() + "\n");
    auto r = runGame("--headless --data-dir " + (dir / "data").string() + " --scene " + kScene +
                     " --script " + s.string() + " --quit-after-script");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    std::ifstream in(dump);
    Json d = Json::parse(in);
    EXPECT_EQ(d["scene"], "runner_scene");
    EXPECT_EQ(d["frame"], 33);
    EXPECT_NEAR(d["time"].get<double>(), 0.55, 1e-6);
    EXPECT_EQ(d["timeScale"], 1.0);
    std::vector<std::string> paths;
    for (auto& o : d["objects"])
        paths.push_back(o["path"]);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Canvas", "Canvas/Panel", "Canvas/Panel/ButtonSaveRailTrack",
                                        "Canvas/Panel/ButtonCleanTrack", "trainLocomotor_5", "hidden"}));
    EXPECT_EQ(d["objects"][4]["position"], Json::array({1.0, 2.0, 3.0}));
    EXPECT_TRUE(d["store"].is_object());
    EXPECT_TRUE(d["files"].is_array());
}

TEST_F(RunnerTest, UnmatchedPathStopsTheRunWithTheLineAndANonZeroExit) {
    auto s = script("wait 0.1\n\nsend Canvas/Panel/NoSuchButton gotButtonClick\nquit\n");
    auto r = runGame("--headless --data-dir " + (dir / "data").string() + " --scene " + kScene +
                     " --script " + s.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.log.find(s.string() + ":3:"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("no active object matches Canvas/Panel/NoSuchButton"), std::string::npos) << r.log;
}

TEST_F(RunnerTest, DamagedSceneExitsNonZero) {
    fs::path bad = dir / "bad.json";
    std::ofstream(bad) << R"({"objects": [{"name": "X", "components": [{"type": "Bogus"}]}]})";
    auto r = runGame("--headless --data-dir " + (dir / "data").string() + " --scene " + bad.string() +
                     " --seconds 1");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.log.find("unknown component type \"Bogus\""), std::string::npos) << r.log;
}

TEST_F(RunnerTest, SecondsLimitEndsAHeadlessRun) {
    auto r =
        runGame("--headless --data-dir " + (dir / "data").string() + " --scene " + kScene + " --seconds 2");
    EXPECT_EQ(r.exitCode, 0) << r.log;
}

TEST_F(RunnerTest, PathsNamesAndTagsResolveAsDocumented) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    EXPECT_EQ(ScriptRunner::tryResolve("Canvas/Panel/ButtonCleanTrack")->name(), "ButtonCleanTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("ButtonSaveRailTrack")->path(), "Canvas/Panel/ButtonSaveRailTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton")->name(), "ButtonSaveRailTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton#1")->name(), "ButtonCleanTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton#2"), nullptr);
    EXPECT_EQ(ScriptRunner::tryResolve("tag:Player#1"), nullptr) << "inactive objects are not matched";
    EXPECT_EQ(ScriptRunner::tryResolve("hidden"), nullptr);
}

TEST_F(RunnerTest, SendPassesIntFloatObjectOrTheRestOfTheLine) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    auto* t = GameObject::find("trainLocomotor_5")->addComponent<Target>();
    ScriptRunner r;
    r.loadText("send trainLocomotor_5 hello Level one done\n"
               "send trainLocomotor_5 number 17\n"
               "send trainLocomotor_5 scale 0.25\n"
               "send trainLocomotor_5 pick @Canvas/Panel\n"
               "send tag:Player number -3\n");
    r.poll();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(t->got, (std::vector<std::string>{"Level one done", "17", "0.250000", "Panel", "-3"}));
    LogCapture cap;
    ScriptRunner bad;
    bad.loadText("send trainLocomotor_5 noSuchHandler\n");
    bad.poll();
    EXPECT_TRUE(bad.failed());
    EXPECT_TRUE(cap.contains("script:1:"));
}
