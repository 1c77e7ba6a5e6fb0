// Saves through the builder's Save button, cut short by a kill at any moment or made by two copies of the
// game at once, leave a whole layout, and never a picture of another layout beside it.
#include "BuilderFixture.h"

#include "storage/AtomicFile.h"
#include "storage/CommonStaticData.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace buildertest;
using Ardent::RailKit::CommonStaticData;
namespace fs = std::filesystem;

namespace {

std::optional<std::string> readIfThere(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BuilderSaveKill : public BuilderTest {
  protected:
    const std::string name = "RailAndRoad_kill";
    std::string layout[2], picture[2];

    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
        play(layOut({{1, "railStraightH"}, {2, "railCurveNE"}}) + "type " + kCanvas +
             "InputFieldTrackName kill\n");
        // The two layouts the savers go back and forth between, and the picture of each. The scene is not
        // let run, so the grid stays after each save.
        for (int i = 0; i < 2; ++i) {
            toggleAndSave();
            layout[i] = *readIfThere(data / name);
            picture[i] = *readIfThere(data / (name + ".png"));
        }
        ASSERT_NE(layout[0], layout[1]);
        ASSERT_NE(picture[0], picture[1]);
    }
    void toggleAndSave() {
        controller()->gotClickOnTrackPartContainer(cell(5));
        controller()->gotButtonClick(GameObject::find(std::string(kCanvas) + "ButtonSaveRailTrack"));
    }
    [[noreturn]] void saveForever() {
        try {
            for (;;)
                toggleAndSave();
        } catch (...) {
            _exit(2);
        }
    }
    // What is on the disk now: which layout (-1: neither, torn), and whether the picture beside it is its own
    // (or none), another layout's, or something else.
    enum class Picture { Own, None, Other };
    std::pair<int, Picture> onDisk() const {
        std::optional<std::string> l = readIfThere(data / name), p = readIfThere(data / (name + ".png"));
        int which = l == layout[0] ? 0 : l == layout[1] ? 1 : -1;
        if (!p) return {which, Picture::None};
        if (which >= 0 && *p == picture[which]) return {which, Picture::Own};
        return {which, Picture::Other};
    }
};

TEST_F(BuilderSaveKill, AKillAtAnyMomentOfASaveLeavesAWholeLayoutAndNeverTheOldPictureBesideTheNew) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        toggleAndSave();
    auto perSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 10;
    const int kRounds = 50;
    int torn = 0, wrongPicture = 0, noPicture = 0, scratchLeft = 0;
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(50, 3 * perSave.count()));
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(3);
            saveForever();
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;
        auto [which, pic] = onDisk();
        if (which < 0) ++torn;
        if (pic == Picture::Other) ++wrongPicture;
        if (pic == Picture::None) ++noPicture;
        if (Ardent::RailKit::sweepScratchFiles(data) > 0) ++scratchLeft;
    }
    std::cout << "one save: " << perSave.count() << " us, kills: " << kRounds << ", torn: " << torn
              << ", another layout's picture: " << wrongPicture << ", no picture: " << noPicture
              << ", scratch file left: " << scratchLeft << "\n";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(wrongPicture, 0);
    // Some kills must have cut a save short, or the test proved nothing.
    EXPECT_GT(scratchLeft + noPicture, 0);
}

TEST_F(BuilderSaveKill, TwoCopiesSavingOneLayoutNeverTearIt) {
    pid_t savers[2];
    for (pid_t& p : savers) {
        p = fork();
        ASSERT_GE(p, 0);
        if (p == 0) {
            try {
                for (int i = 0; i < 40; ++i)
                    toggleAndSave();
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
    }
    int reads = 0, torn = 0;
    for (bool running = true; running;) {
        if (onDisk().first < 0) ++torn;
        ++reads;
        running = false;
        for (pid_t& p : savers) {
            int status = 0;
            if (p > 0 && waitpid(p, &status, WNOHANG) == p) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a saver failed";
                p = 0;
            }
            running = running || p > 0;
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GE(onDisk().first, 0);
    EXPECT_EQ(Ardent::RailKit::sweepScratchFiles(data), 0) << "both savers finished their saves";
}

} // namespace
