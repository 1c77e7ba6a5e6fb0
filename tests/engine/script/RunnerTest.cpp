/*
 * Tests the script runner in two ways. Some tests start the built game binary through a shell,
 * hand it a script file or a scene, and judge its exit code, its log and the state dump it writes.
 * The others load the same fixture scene into the engine of this process and use ScriptRunner
 * directly, with the components Target and Gauge put on an object to receive messages and to offer
 * fields. Where frames are stepped by hand they last 1/60 s, which turns time-outs into frame
 * counts.
 */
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

// Receives script messages: each handler appends its argument as text to one list, so a single
// comparison checks the values, their conversion and the order of arrival.
class Target : public Component {
  public:
    std::vector<std::string> got;
    void hello(std::string s) { got.push_back(s); }
    void number(int n) { got.push_back(std::to_string(n)); }
    // std::to_string prints six decimals, so 0.25 is expected as "0.250000".
    void scale(float f) { got.push_back(std::to_string(f)); }
    void pick(GameObject* g) { got.push_back(g ? g->name() : "none"); }
    // The names given here are the words a send line uses; a method left out could not be reached
    // from a script.
    static void declare(TypeBuilder<Target>& t) {
        t.handler("hello", &Target::hello)
            .handler("number", &Target::number)
            .handler("scale", &Target::scale)
            .handler("pick", &Target::pick);
    }
};
SY_COMPONENT(Target);

// Offers one number, one text and one flag for until lines to compare. The tests rely on these
// start values, for example a speed of 1.5.
class Gauge : public Component {
  public:
    float speed = 1.5f;
    std::string mode = "slow";
    bool on = true;
    static void declare(TypeBuilder<Gauge>& t) {
        t.field("speed", &Gauge::speed).field("mode", &Gauge::mode).field("on", &Gauge::on);
    }
};
SY_COMPONENT(Gauge);

// Steps the script the way the game loop does, poll first and frame second, so a command acts
// before the frame it belongs to. A failed script ends the stepping early, a finished one does
// not.
void runFrames(ScriptRunner& r, int n) {
    for (int i = 0; i < n && !r.failed(); ++i) {
        r.poll();
        Engine::get().frame(1.0 / 60.0);
    }
}

const std::string kScene = std::string(SWITCHYARD_TEST_DIR) + "/engine/fixtures/core/runner_scene.json";

struct RunResult {
    int exitCode;
    std::string log;
};

// Runs the binary to its end and returns what it printed. The log file is named by process id
// alone, so calls within one process must follow one another. Standard error is redirected after
// standard output and lands in the same file.
RunResult runGame(const std::string& args) {
    fs::path out = fs::temp_directory_path() / ("sy_runner_" + std::to_string(::getpid()) + ".log");
    std::string cmd = std::string(SWITCHYARD_BINARY) + " " + args + " > " + out.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(out);
    // The raw status is not the exit code. -1 stands for a shell that did not exit normally, so
    // checks for 0 fail on it too.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
}

class RunnerTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // The engine is one shared instance; without the reset, objects and frame counts of an
        // earlier test would carry over.
        Engine::get().reset();
        dir = fs::temp_directory_path() / ("sy_runner_dir_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reuses the same file name, so a second call in one test overwrites the first script.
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
    // 0.5 s at 60 frames per second is 30 frames, and the frames line adds 3: 33 in all, or 33 /
    // 60 = 0.55 s.
    EXPECT_EQ(d["frame"], 33);
    EXPECT_NEAR(d["time"].get<double>(), 0.55, 1e-6);
    EXPECT_EQ(d["timeScale"], 1.0);
    std::vector<std::string> paths;
    for (auto& o : d["objects"])
        paths.push_back(o["path"]);
    // The dump lists parents before their children and includes the inactive object "hidden",
    // which script paths do not match.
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
    // The time limit ends the run even if the scene were accepted; the exit code would then expose
    // it.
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
    // Without a number the tag gives the first match; "#1" is the second, and "#2" runs past the
    // two buttons.
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton")->name(), "ButtonSaveRailTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton#1")->name(), "ButtonCleanTrack");
    EXPECT_EQ(ScriptRunner::tryResolve("tag:uiButton#2"), nullptr);
    EXPECT_EQ(ScriptRunner::tryResolve("tag:Player#1"), nullptr) << "inactive objects are not matched";
    EXPECT_EQ(ScriptRunner::tryResolve("hidden"), nullptr);
}

TEST_F(RunnerTest, SendPassesIntFloatObjectOrTheRestOfTheLine) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    // The object found by this name also carries the tag Player, so the last send below reaches
    // the same component.
    auto* t = GameObject::find("trainLocomotor_5")->addComponent<Target>();
    ScriptRunner r;
    r.loadText("send trainLocomotor_5 hello Level one done\n"
               "send trainLocomotor_5 number 17\n"
               "send trainLocomotor_5 scale 0.25\n"
               "send trainLocomotor_5 pick @Canvas/Panel\n"
               "send tag:Player number -3\n");
    // One poll must carry out all five lines, since no frame is run in between.
    r.poll();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(t->got, (std::vector<std::string>{"Level one done", "17", "0.250000", "Panel", "-3"}));
    LogCapture cap;
    // A failed runner stays failed, so the error case gets a runner of its own.
    ScriptRunner bad;
    bad.loadText("send trainLocomotor_5 noSuchHandler\n");
    bad.poll();
    EXPECT_TRUE(bad.failed());
    EXPECT_TRUE(cap.contains("script:1:"));
}

TEST_F(RunnerTest, UntilHoldsTheNextLineUntilTheFieldReachesTheValue) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    GameObject* loco = GameObject::find("trainLocomotor_5");
    auto* t = loco->addComponent<Target>();
    auto* g = loco->addComponent<Gauge>();
    ScriptRunner r;
    r.loadText("until trainLocomotor_5 Gauge.speed >= 4 5\nsend trainLocomotor_5 hello fast\n"
               "until Canvas/Panel active == true 5\nsend trainLocomotor_5 hello shown\n");
    // The pointer is fetched while the panel is still active and kept, because it is needed later
    // to switch the panel on again.
    GameObject* panel = GameObject::find("Canvas/Panel");
    panel->setActive(false);
    // 30 frames are half a second, well inside the 5 s time-out, so the script has to be waiting
    // and not failed.
    runFrames(r, 30);
    EXPECT_TRUE(t->got.empty()) << "the speed is still 1.5";
    g->speed = 4.0f;
    runFrames(r, 2);
    EXPECT_EQ(t->got, (std::vector<std::string>{"fast"}));
    runFrames(r, 30);
    EXPECT_EQ(t->got.size(), 1u) << "an inactive object is waited for, not matched";
    panel->setActive(true);
    runFrames(r, 2);
    EXPECT_EQ(t->got, (std::vector<std::string>{"fast", "shown"}));
    EXPECT_TRUE(r.finished());
    EXPECT_FALSE(r.failed());
}

TEST_F(RunnerTest, UntilComparesNumbersTextsAndFlagsAsTheDumpShowsThem) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    GameObject* loco = GameObject::find("trainLocomotor_5");
    loco->addComponent<Gauge>();
    struct Case {
        const char* condition;
        bool holds;
    };
    const Case cases[] = {
        {"Gauge.speed == 1.5", true}, {"speed < 1.5", false},
        {"speed <= 1.5", true},       {"speed > 1", true},
        {"speed != 1.5", false},      {"mode == slow", true},
        {"mode != slow", false},      {"on == true", true},
        {"on == 0", false},           {"Gauge.enabled == true", true},
        {"position.y == 2", true},    {"position.z > 3", false},
        {"active == true", true},     {"tag == Player", true},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        r.loadText(std::string("until trainLocomotor_5 ") + c.condition + " 0.1\n");
        // The time-out of 0.1 s is 6 frames; running 12 makes sure an unmet condition has failed
        // by the check.
        runFrames(r, 12);
        EXPECT_EQ(r.finished() && !r.failed(), c.holds) << c.condition;
        EXPECT_EQ(r.failed(), !c.holds) << c.condition << ": a condition never met fails at its time-out";
    }
}

TEST_F(RunnerTest, UntilFailsItsLineOnTimeOutOrOnAFieldItCannotRead) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kScene));
    GameObject::find("trainLocomotor_5")->addComponent<Gauge>();
    struct Case {
        const char* line;
        const char* logged;
        // Time-outs are given in frames of 1/60 s: 0.5 s is 30 and 0.25 s is 15. A 1 marks a line
        // that is refused at once.
        int failsWithin; // frames
    };
    const Case cases[] = {
        {"until trainLocomotor_5 speed > 2 0.5",
         "script:2: until trainLocomotor_5 speed > 2 0.5: timed out after "
         "0.5 s (speed is 1.5)",
         30},
        {"until NoSuchThing speed > 2 0.25", "timed out after 0.25 s (no object NoSuchThing)", 15},
        {"until trainLocomotor_5 weight > 2", "has no component with a field weight", 1},
        {"until trainLocomotor_5 Gauge.weight > 2", "Gauge of 'trainLocomotor_5' has no field weight", 1},
        {"until trainLocomotor_5 mode < fast", "only == and != compare a field that is not a number", 1},
        {"until trainLocomotor_5 speed > fast", "the field is a number; fast is not", 1},
        {"until trainLocomotor_5 speed ~ 2", "not a comparison: ~", 1},
        {"until trainLocomotor_5 speed > 2 never", "not a time-out in seconds: never", 1},
        {"until trainLocomotor_5 speed", "usage: until PATH FIELD OP VALUE [TIMEOUT]", 1},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        ScriptRunner r;
        r.loadText(std::string("# held\n") + c.line + "\nsend trainLocomotor_5 hello never\n");
        // Stops just short of the limit: for 30 this runs 29 frames, and the two frames further
        // down carry the script past it. For 1 nothing runs here, so the early check is skipped.
        runFrames(r, c.failsWithin - 1);
        if (c.failsWithin > 1) {
            EXPECT_FALSE(r.failed()) << c.line << ": failed before its time-out";
        }
        runFrames(r, 2);
        EXPECT_TRUE(r.failed()) << c.line;
        EXPECT_TRUE(cap.contains(c.logged)) << c.line;
    }
}
