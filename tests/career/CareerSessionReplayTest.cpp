// A career level played with the keyboard (objective, doors, throttle, camera) and recorded with
// --record, replayed headless from the recording alone: it ends in the same state.
#include "support/SessionReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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
    return session_replay::runGame("Level1", args, log);
}

using CareerSessionReplay = session_replay::SessionReplayTest;
using session_replay::readAll;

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
    auto liveObjects = session_replay::objectsByPath(live);

    // The live run really drove: the locomotive left its spawn point under the throttle.
    float speed = 0.0f;
    for (auto& [path, o] : liveObjects)
        if (o->value("tag", "") == "Player")
            for (const Json& c : (*o)["components"])
                if (c["type"] == "SplineWalker") speed = c["fields"]["speed"].get<float>();
    EXPECT_GT(speed, 0.5f) << "the locomotive moves";

    EXPECT_EQ(replay["frame"], live["frame"]);
    EXPECT_EQ(replay["store"], live["store"]);
    session_replay::expectSameObjects(live, replay);
}
