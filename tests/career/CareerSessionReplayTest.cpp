// A career level played with the keyboard (objective, doors, throttle, camera) and recorded with
// --record, replayed headless from the recording alone: it ends in the same state.
#include "engine/core/Fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Json;

// Level 1 on a fresh data folder: past the loading screen, OK on the objective, doors open and shut,
// then the throttle held and the camera changed.
std::string liveSession(const fs::path& dump) {
    auto press = [](const char* key) {
        return std::string("key down ") + key + "\nframes 2\nkey up " + key + "\n";
    };
    std::ostringstream s;
    s << "wait 6\n"
      << press("E") << "wait 3\n"
      << press("E") << "wait 6\n"
      << press("E") << "wait 1\n"
      << "key down W\nwait 4\nkey up W\n"
      << press("C") << "wait 3\n"
      << "dump " << dump.string() << "\n";
    return s.str();
}

int run(const std::string& args, const fs::path& log) {
    std::string cmd = std::string(SWITCHYARD_BINARY) + " --headless --scene Level1 " + args +
                      " --quit-after-script > " + log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CareerSessionReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sy_career_replay_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

TEST_F(CareerSessionReplay, ARecordedLevelReplayedHeadlessEndsInTheSameState) {
    std::ofstream(dir / "live.txt") << liveSession(dir / "live.json");
    ASSERT_EQ(run("--data-dir " + (dir / "liveData").string() + " --script " + (dir / "live.txt").string() +
                      " --record " + (dir / "session.txt").string() + " --seed 11",
                  dir / "live.log"),
              0)
        << readAll(dir / "live.log");

    std::string recording = readAll(dir / "session.txt");
    std::istringstream lines(recording);
    std::string line;
    int keys = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_EQ(line.rfind("at ", 0), 0u) << line;
        keys += line.find(" key ") != std::string::npos;
    }
    EXPECT_EQ(keys, 10) << "five presses, each down and up";

    std::ofstream(dir / "replay.txt") << recording << "dump " << (dir / "replay.json").string() << "\n";
    ASSERT_EQ(run("--data-dir " + (dir / "replayData").string() + " --script " +
                      (dir / "replay.txt").string() + " --seed 11",
                  dir / "replay.log"),
              0)
        << readAll(dir / "replay.log");

    std::ifstream liveIn(dir / "live.json"), replayIn(dir / "replay.json");
    ASSERT_TRUE(liveIn && replayIn);
    Json live = Json::parse(liveIn), replay = Json::parse(replayIn);
    std::map<std::string, const Json*> liveObjects, replayObjects;
    for (const Json& o : live["objects"])
        liveObjects[o["path"]] = &o;
    for (const Json& o : replay["objects"])
        replayObjects[o["path"]] = &o;

    // The live run really drove: the locomotive left its spawn point under the throttle.
    float speed = 0.0f;
    for (auto& [path, o] : liveObjects)
        if (o->value("tag", "") == "Player")
            for (const Json& c : (*o)["components"])
                if (c["type"] == "SplineWalker") speed = c["fields"]["speed"].get<float>();
    EXPECT_GT(speed, 0.5f) << "the locomotive moves";

    EXPECT_EQ(replay["frame"], live["frame"]);
    EXPECT_EQ(replay["store"], live["store"]);
    ASSERT_EQ(replayObjects.size(), liveObjects.size());
    for (auto& [path, o] : liveObjects) {
        ASSERT_TRUE(replayObjects.count(path)) << path;
        const Json& r = *replayObjects[path];
        EXPECT_EQ(r["activeInHierarchy"], (*o)["activeInHierarchy"]) << path;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r["position"][i].get<double>(), (*o)["position"][i].get<double>(), 1e-3) << path;
    }
}
