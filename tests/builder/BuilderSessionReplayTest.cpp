// A builder session played with the pointer, keys and wheel and recorded with --record, replayed
// headless from the recording alone: it ends in the same state (store, files, every object).
#include "support/SessionReplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Json;

const std::string kPalette =
    "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll/PaletteViewport/PanelToDragSpritesList/";
const std::string kCanvas = "GameController/CanvasBuilder/";

// A loop with its train in cell 2 and a switch on its own in cell 60; the palette scrolls with the
// wheel to the switch and then to the trains.
std::string liveSession(const fs::path& dump) {
    std::ostringstream s;
    s << "wait 0.5\n";
    const std::pair<int, const char*> loop[] = {
        {0, "railCurveSE"},    {1, "railStraightH"},  {3, "railCurveSW"},
        {14, "railStraightV"}, {17, "railStraightV"}, {28, "railCurveNE"},
        {29, "railStraightH"}, {30, "railStraightH"}, {31, "railCurveNW"}};
    for (auto [cell, part] : loop)
        s << "click " << kPalette << "TrackPart_" << part << "\nclick baseStationController/base(" << cell
          << ")\n";
    s << "pointer 1700 500 move\nwheel 0 -1\nframes 2\n"
      << "click " << kPalette << "TrackPart_railSwich_0\nclick baseStationController/base(60)\n"
      << "pointer 1700 500 move\nwheel 0 -2\nframes 2\n"
      << "click " << kPalette << "TrackPart_rail_train@1@E\nclick baseStationController/base(2)\n";
    // Save (the scene restarts), load it back from the list, play it, throw the switch.
    s << "type " << kCanvas << "InputFieldTrackName yard\n"
      << "click " << kCanvas << "ButtonSaveRailTrack\nframes 3\n"
      << "click " << kCanvas << "ButtonSavedTracks\nwait 0.5\nclick RailAndRoad_yard\nframes 2\n"
      << "click " << kCanvas << "ButtonCreateTrack\nwait 6\n"
      << "click " << kCanvas << "ButtonViewStationController\nwait 0.5\n"
      << "click baseStationController/base(60)\nwait 2\n"
      << "dump " << dump.string() << "\n";
    return s.str();
}

int run(const std::string& args, const fs::path& log) {
    return session_replay::runGame("createTrackScenePlayMode", args, log);
}

const Json* component(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

using BuilderSessionReplay = session_replay::SessionReplayTest;
using session_replay::readAll;

} // namespace

TEST_F(BuilderSessionReplay, ARecordedSessionReplayedHeadlessEndsInTheSameState) {
    std::ofstream(dir / "live.txt") << liveSession(dir / "live.json");
    ASSERT_EQ(run("--data-dir " + (dir / "liveData").string() + " --script " + (dir / "live.txt").string() +
                      " --record " + (dir / "session.txt").string() + " --seed 7",
                  dir / "live.log"),
              0)
        << readAll(dir / "live.log");

    // The recording is the player's input only, stamped with frames: no command that names an object.
    std::string recording = readAll(dir / "session.txt");
    std::istringstream lines(recording);
    std::string line;
    int pointer = 0, wheel = 0, typed = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        ASSERT_EQ(line.rfind("at ", 0), 0u) << line;
        pointer += line.find(" pointer ") != std::string::npos;
        wheel += line.find(" wheel ") != std::string::npos;
        typed += line.find(" text ") != std::string::npos;
        EXPECT_EQ(line.find("base("), std::string::npos) << line;
    }
    EXPECT_GT(pointer, 40);
    EXPECT_EQ(wheel, 2);
    EXPECT_EQ(typed, 1);
    EXPECT_NE(recording.find("# seed 7"), std::string::npos);

    // The replay: the recording and a dump at its end, in a data folder of its own.
    std::ofstream(dir / "replay.txt") << recording << "dump " << (dir / "replay.json").string() << "\n";
    ASSERT_EQ(run("--data-dir " + (dir / "replayData").string() + " --script " +
                      (dir / "replay.txt").string() + " --seed 7",
                  dir / "replay.log"),
              0)
        << readAll(dir / "replay.log");

    std::ifstream liveIn(dir / "live.json"), replayIn(dir / "replay.json");
    ASSERT_TRUE(liveIn && replayIn);
    Json live = Json::parse(liveIn), replay = Json::parse(replayIn);

    // The live session did what a player meant: saved, loaded and played the layout, threw the switch.
    EXPECT_NE(std::find(live["files"].begin(), live["files"].end(), "RailAndRoad_yard"), live["files"].end());
    auto liveObjects = session_replay::objectsByPath(live);
    ASSERT_TRUE(liveObjects.count("GameController"));
    EXPECT_EQ((*component(*liveObjects["GameController"], "RkTrainGameController"))["fields"]["railGameMode"],
              1)
        << "running";
    int thrown = 0;
    for (auto& [path, o] : liveObjects)
        if (const Json* sw = component(*o, "RkRotateRailSwitch"))
            thrown += (*sw)["fields"]["switchState"] == 1;
    EXPECT_EQ(thrown, 1) << "the one switch stands turned";

    // And the replay ends where it did.
    EXPECT_EQ(replay["frame"], live["frame"]);
    EXPECT_EQ(replay["scene"], live["scene"]);
    EXPECT_EQ(replay["store"], live["store"]);
    EXPECT_EQ(replay["files"], live["files"]);
    session_replay::expectSameObjects(live, replay);
}
