// Another program drives the builder through the game's standard input, a command at a time: it reads the
// state the game writes with "dump -", decides from it what to do, and writes the next command. The
// game stands still between commands, so what it reads is what it acts on.
#include "engine/core/Fields.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Json;

const std::string kPalette =
    "GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll/PaletteViewport/PanelToDragSpritesList";

// The game as a child process, its standard input and output on pipes held by the test.
class LiveGame {
  public:
    explicit LiveGame(const fs::path& dataDir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            std::string log = (dataDir.parent_path() / "game.log").string();
            if (!freopen(log.c_str(), "w", stderr)) _exit(126);
            execl(SWITCHYARD_BINARY, SWITCHYARD_BINARY, "--headless", "--scene", "createTrackScenePlayMode",
                  "--data-dir", dataDir.c_str(), "--script", "-", "--quit-after-script", nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toGame_ = fdopen(in[1], "w");
        fromGame_ = fdopen(out[0], "r");
    }
    ~LiveGame() {
        if (toGame_) fclose(toGame_);
        if (fromGame_) fclose(fromGame_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void send(const std::string& line) {
        std::fputs((line + "\n").c_str(), toGame_);
        std::fflush(toGame_);
    }
    /// The state after the commands sent so far: one line of JSON, or null if the game wrote none.
    Json observe() {
        send("dump -");
        std::string line;
        char buf[1 << 16];
        while (std::fgets(buf, sizeof buf, fromGame_)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') break;
        }
        return Json::parse(line, nullptr, false);
    }
    /// Closes the game's input and waits for it to end; its exit status.
    int finish() {
        fclose(toGame_);
        toGame_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
};

const Json* object(const Json& state, const std::string& path) {
    for (const Json& o : state["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const Json* component(const Json* object, const std::string& type) {
    if (object)
        for (const Json& c : (*object)["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

class LiveScript : public ::testing::Test {
  protected:
    fs::path outer;
    void SetUp() override {
        if (!fs::exists(SWITCHYARD_BINARY)) GTEST_SKIP() << "no game binary in this build";
        std::string pattern = (fs::temp_directory_path() / "sy-live-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        outer = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outer, ec);
    }
};

} // namespace

TEST_F(LiveScript, AnOutsideProgramObservesDecidesAndActsStepByStep) {
    LiveGame game(outer / "data");
    game.send("wait 0.5");
    Json first = game.observe();
    ASSERT_TRUE(first.is_object()) << "the game wrote no state line";
    EXPECT_EQ(first["scene"], "createTrackScenePlayMode");
    Json again = game.observe();
    EXPECT_EQ(again["frame"], first["frame"]) << "with no command to run the game waits";

    // Decide from what the state shows: the palette's first train part goes on cell 2. It lies below the
    // fold of the palette, so the wheel brings it up first.
    const Json* palette = object(first, kPalette);
    ASSERT_NE(palette, nullptr);
    std::string trainPart;
    for (const Json& o : first["objects"]) {
        std::string p = o["path"], name = o["name"];
        bool item = p.rfind(kPalette + "/", 0) == 0 && p.find('/', kPalette.size() + 1) == std::string::npos;
        if (item && trainPart.empty() && name.find("train") != std::string::npos) trainPart = name;
    }
    ASSERT_FALSE(trainPart.empty()) << "the palette shows no train part";
    const Json* cell = object(first, "baseStationController/base(2)");
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ((*component(cell, "RkOnCreateBaseController"))["fields"]["isEmpty"], true);

    game.send("scroll GameController/CanvasBuilder/PanelTrackPartChoice/PaletteScroll -3");
    game.send("click " + kPalette + "/" + trainPart);
    game.send("click baseStationController/base(2)");
    Json after = game.observe();
    ASSERT_TRUE(after.is_object()) << "a command failed; see the game's log";
    EXPECT_GT(after["frame"].get<long long>(), first["frame"].get<long long>());
    const Json* filled = object(after, "baseStationController/base(2)");
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ((*component(filled, "RkOnCreateBaseController"))["fields"]["isEmpty"], false);
    std::string sprite = (*component(filled, "SpriteRenderer"))["fields"]["sprite"].dump();
    EXPECT_NE(sprite.find("train"), std::string::npos) << sprite;

    // Frames pass only when asked for.
    game.send("frames 5");
    Json later = game.observe();
    EXPECT_EQ(later["frame"].get<long long>(), after["frame"].get<long long>() + 5);

    EXPECT_EQ(game.finish(), 0) << "the game ends when its input closes";
}

TEST_F(LiveScript, ACommandThatCannotBeCarriedOutEndsTheGameWithAFailure) {
    LiveGame game(outer / "data");
    game.send("wait 0.5");
    game.send("click NoSuchButton");
    game.send("dump -");
    EXPECT_NE(game.finish(), 0);
}
