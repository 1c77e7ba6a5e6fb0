#pragma once
// What the recorded-session tests share: running the game headless on a script, reading what it
// wrote, and comparing the final dumps of a live run and its replay object by object.
#include "engine/core/Fields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace session_replay {

namespace fs = std::filesystem;
using engine::Json;

/// Runs the game headless on SCENE with ARGS until its script ends; its output goes to LOG.
inline int runGame(const std::string& scene, const std::string& args, const fs::path& log) {
    std::string cmd = std::string(SWITCHYARD_BINARY) + " --headless --scene " + scene + " " + args +
                      " --quit-after-script > " + log.string() + " 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::map<std::string, const Json*> objectsByPath(const Json& dump) {
    std::map<std::string, const Json*> objects;
    for (const Json& o : dump["objects"])
        objects[o["path"]] = &o;
    return objects;
}

/// The replay holds the same objects as the live run, each as active, where it was (within 1e-3)
/// and with as many components.
inline void expectSameObjects(const Json& live, const Json& replay) {
    auto liveObjects = objectsByPath(live), replayObjects = objectsByPath(replay);
    ASSERT_EQ(replayObjects.size(), liveObjects.size());
    for (auto& [path, o] : liveObjects) {
        ASSERT_TRUE(replayObjects.count(path)) << path;
        const Json& r = *replayObjects[path];
        EXPECT_EQ(r["activeInHierarchy"], (*o)["activeInHierarchy"]) << path;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r["position"][i].get<double>(), (*o)["position"][i].get<double>(), 1e-3) << path;
        EXPECT_EQ(r["components"].size(), (*o)["components"].size()) << path;
    }
}

/// A scratch folder of the test's own, removed afterwards.
class SessionReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              (std::string("sy_session_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace session_replay
