// The fifteen levels played through by their scripted drivers (tests/career/drivers/levelNN.txt), each
// from the main menu's level selection to the end with locomotive 0, headless; and, in the train levels,
// the same run without a touch of the brake, which must not end the level. The driven run also measures
// the level's slack, its allotted time over the time the driver needed, which must shrink from level to
// level of each kind in career order. A third run takes every action a person's reaction time after the
// cue the driver waits for, which must still complete the level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDrivers = std::string(SWITCHYARD_TEST_DIR) + "/career/drivers/";

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    int exitCode = -1;
    std::string log;
};

Outcome play(const fs::path& dir, const std::string& script) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "driver.txt") << script;
    const fs::path log = dir / "log.txt";
    const std::string cmd = std::string(SWITCHYARD_BINARY) +
                            " --headless --scene MainMenu --seed 7 --data-dir " + (dir / "data").string() +
                            " --script " + (dir / "driver.txt").string() + " --quit-after-script > " +
                            log.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(log)};
}

class LevelDriver : public ::testing::TestWithParam<int> {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("sy-driver-" + std::to_string(GetParam()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

bool isTrainLevel(int n) {
    return n != 2 && n != 5 && n != 9 && n != 12 && n != 14;
}

// Each kind of level in career order, with the slack the first one has; every later one has 0.05 less, within
// half a step either way, so the bands never overlap and the slack can only shrink. The clock runs in train
// levels only, so a bus level's slack is measured on game time from the objective to its end.
struct SlackOrder {
    std::vector<int> levels;
    double first;
};
const SlackOrder kTrainSlack{{1, 3, 4, 6, 7, 8, 10, 11, 13, 15}, 1.85};
const SlackOrder kBusSlack{{2, 5, 9, 12, 14}, 1.50};
constexpr double kSlackStep = 0.05;

double slackWanted(int n) {
    const SlackOrder& order = isTrainLevel(n) ? kTrainSlack : kBusSlack;
    for (size_t i = 0; i < order.levels.size(); ++i)
        if (order.levels[i] == n) return order.first - kSlackStep * static_cast<double>(i);
    return 0.0;
}

// The whole number after "KEY": in a JSON text (the first one), or NaN.
double numberAfter(const std::string& text, const std::string& key, size_t from = 0) {
    const size_t at = text.find("\"" + key + "\":", from);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(text.c_str() + at + key.size() + 3, nullptr);
}

} // namespace

TEST_P(LevelDriver, DrivesTheLevelToItsEndAndWithoutBrakingDoesNot) {
    const int n = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.txt", n);
    const std::string driver = readAll(kDrivers + name);
    ASSERT_NE(driver.find("# Complete:"), std::string::npos) << name << " marks its last check";

    // The driven run dumps the state at the end (and in a bus level, which has no clock, also once the
    // objective is closed), for the time it took.
    std::string measured;
    {
        std::istringstream in(driver);
        bool marked = false;
        for (std::string line; std::getline(in, line);) {
            measured += line + "\n";
            if (!marked && !isTrainLevel(n) &&
                line.find("ObjectiveDialog/Box/ButtonOk") != std::string::npos) {
                measured += "dump " + (dir / "objective.json").string() + "\n";
                marked = true;
            }
        }
        measured += "dump " + (dir / "end.json").string() + "\n";
    }
    const Outcome run = play(dir / "driven", measured);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log.find("Script "), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("User_Started_" + std::to_string(n)), std::string::npos)
        << "the level was chosen in the level selection";

    // Slack: the allotted seconds over what the driver needed (the clock's count in a train level).
    char file[64];
    std::snprintf(file, sizeof file, "/../assets/levels/level%02d.json", n);
    const double allotted = numberAfter(readAll(std::string(SWITCHYARD_TEST_DIR) + file), "seconds");
    const std::string end = readAll(dir / "end.json");
    double needed = 0.0;
    if (isTrainLevel(n)) {
        const size_t timer = end.find("\"type\": \"TimeScript\"");
        ASSERT_NE(timer, std::string::npos) << "the end state shows the clock";
        needed = allotted - numberAfter(end, "TimerVal", timer);
    } else {
        needed = numberAfter(end, "time") - numberAfter(readAll(dir / "objective.json"), "time");
    }
    ASSERT_GT(needed, 10.0) << "the driver took some time";
    const double slack = allotted / needed, wanted = slackWanted(n);
    EXPECT_TRUE(slack >= wanted - kSlackStep / 2 && slack < wanted + kSlackStep / 2)
        << "level " << n << ": " << allotted << " s allotted for a run of " << needed << " s is a slack of "
        << slack << ", not " << wanted << " within " << kSlackStep / 2
        << "; \"seconds\": " << std::lround(needed * wanted) << " fits";
    if (!isTrainLevel(n)) return;

    // The same run without the brake before the end zone: the check after "# Complete:" must fail.
    std::vector<std::string> lines;
    {
        std::istringstream in(driver);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    int completeLine = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "# Complete:") {
            for (size_t j = i; j-- > 0 && lines[j].rfind("# ", 0) != 0;)
                if (lines[j].find("ButtonBrake") != std::string::npos) lines[j] = "# (no brake)";
            for (size_t j = i + 1; j < lines.size() && completeLine < 0; ++j)
                if (lines[j].rfind("until ", 0) == 0) completeLine = static_cast<int>(j) + 1;
        }
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    ASSERT_GT(completeLine, 0);
    const Outcome loose = play(dir / "noBrake", out.str());
    EXPECT_NE(loose.exitCode, 0) << "a train that never brakes must not complete the level";
    EXPECT_NE(loose.log.find("driver.txt:" + std::to_string(completeLine) + ": until"), std::string::npos)
        << "it got as far as the end and failed there:\n"
        << loose.log;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDriver, ::testing::Range(1, 16),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

namespace {

// A player sees a cue (the board going by, the lamp turning red, the door button coming up) and acts
// about this long after it: an alert driver who expects the cue, plus a frame or two of the window's lag.
constexpr double kReactionSeconds = 0.8;
constexpr int kFramesPerSecond = 60; // the headless clock, in unscaled time, so a paused game waits too

bool isCommand(const std::string& line) {
    return !line.empty() && line[0] != '#';
}

bool isAction(const std::string& line) {
    for (const char* verb : {"press ", "release ", "click ", "slider ", "key "})
        if (line.rfind(verb, 0) == 0) return true;
    return false;
}

// The driver with each action that follows an `until` held back by `frames`, except letting go of a key
// held since just before the check (the steering until the bus points down the road, its brake until the
// speed is down, fire until the gun is put away): the player watches what the key does and lets go as it
// gets there, which is seen coming, not a cue reacted to.
std::string actingLate(const std::string& driver, int frames) {
    std::vector<std::string> lines;
    {
        std::istringstream in(driver);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::ostringstream out;
    for (size_t i = 0; i < lines.size(); ++i) {
        out << lines[i] << "\n";
        if (lines[i].rfind("until ", 0) != 0) continue;
        size_t next = i + 1;
        while (next < lines.size() && !isCommand(lines[next]))
            ++next;
        if (next == lines.size() || !isAction(lines[next])) continue;
        size_t before = i;
        while (before > 0 && !isCommand(lines[before - 1]))
            --before;
        const bool letsGo = lines[next].rfind("key up ", 0) == 0 && before > 0 &&
                            lines[before - 1] == "key down " + lines[next].substr(7);
        if (!letsGo) out << "frames " << frames << "\n";
    }
    return out.str();
}

class LevelDriverLate : public LevelDriver {};

} // namespace

TEST(LevelDriverReaction, HoldsBackTheActionsThatFollowACueButNotTheLettingGoOfAHeldKey) {
    const std::string driver = "until A active == true 20\n"
                               "# a comment between the cue and the press\n"
                               "click A\n"
                               "key down W\n"
                               "until B position.x > 3.0\n"
                               "until C active == true\n"
                               "wait 1\n"
                               "key down D\n"
                               "until Bus BusDrive.heading > 89.5 30\n"
                               "key up D\n"
                               "key down S\n"
                               "until Bus BusDrive.speed < 6.5 30\n"
                               "key up W\n"
                               "until D active == true\n";
    EXPECT_EQ(actingLate(driver, 48), "until A active == true 20\n"
                                      "frames 48\n"
                                      "# a comment between the cue and the press\n"
                                      "click A\n"
                                      "key down W\n"
                                      "until B position.x > 3.0\n"
                                      "until C active == true\n"
                                      "wait 1\n"
                                      "key down D\n"
                                      "until Bus BusDrive.heading > 89.5 30\n"
                                      "key up D\n"
                                      "key down S\n"
                                      "until Bus BusDrive.speed < 6.5 30\n"
                                      "frames 48\n"
                                      "key up W\n"
                                      "until D active == true\n");
}

TEST_P(LevelDriverLate, CompletesWithEveryActionAReactionAfterItsCue) {
    const int n = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.txt", n);
    const std::string late = actingLate(readAll(kDrivers + name),
                                        static_cast<int>(std::lround(kReactionSeconds * kFramesPerSecond)));
    ASSERT_NE(late.find("until DialogsCanvas/LevelCompleteDialog active == true"), std::string::npos)
        << name << " waits for the complete dialog";
    const Outcome run = play(dir / "late", late);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log.find("Script "), std::string::npos)
        << "level " << n << " played " << kReactionSeconds << " s behind every cue:\n"
        << run.log;
    EXPECT_NE(run.log.find("User_Started_" + std::to_string(n)), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDriverLate, ::testing::Range(1, 16),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });
