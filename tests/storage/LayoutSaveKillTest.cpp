// A save killed at any moment must leave the layout as it was before or as it was meant to become.
#include "storage/AtomicFile.h"
#include "storage/CommonStaticData.h"
#include "storage/CreatedRoadsAPI.h"

#include "StorageFixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::CreatedRoadsAPI;
using namespace storage_test;

namespace {

// The number after the part runs from 0 to 6 and starts again, so neighbouring lines differ: with
// "RailCurve", cell 8 gives "base(8)#RailCurve1".
std::vector<std::string> layout(const char* part, int cells) {
    std::vector<std::string> lines;
    for (int i = 0; i < cells; ++i)
        lines.push_back("base(" + std::to_string(i) + ")#" + part + std::to_string(i % 7));
    return lines;
}

// Must match what saveStringList puts on disk byte for byte, with a line break after the last line
// too, because the test compares whole files.
std::string bytesOf(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

class LayoutSaveKillTest : public DataFolderTest {};

} // namespace

TEST_F(LayoutSaveKillTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewLayoutWhole) {
    const std::string name = "RailAndRoad_kill";
    // The layouts differ in part and in length (140 and 97 lines), so a shortened file or a mix of
    // both equals neither.
    const auto a = layout("RailStraightHorizontal", 140);
    const auto b = layout("RailCurve", 97);
    const std::string bytesA = bytesOf(a), bytesB = bytesOf(b);
    CommonStaticData::saveStringList(a, name);

    // Kills are spread over about two whole save cycles (old, new, old, new), however fast this disk is.
    auto t0 = std::chrono::steady_clock::now();
    // Ten alternating saves and one more make the eleven that the time is divided by. The last one
    // stores a, so the rounds start from a known layout.
    for (int i = 0; i < 10; ++i)
        CommonStaticData::saveStringList(i % 2 ? a : b, name);
    CommonStaticData::saveStringList(a, name);
    auto perSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 11;
    const int kRounds = 300;
    int sawOld = 0, sawNew = 0, torn = 0, scratchLeft = 0;
    std::mt19937 rng(20240611);
    // With a save of 200 us the delay lies between 0 and 800 us, or four saves. The floor of 50
    // keeps a useful range when a save takes almost no time.
    std::uniform_int_distribution<long> delayUs(0, std::max<long>(50, 4 * perSave.count()));
    for (int round = 0; round < kRounds; ++round) {
        // The child sends one byte through this pipe once it runs, so the delay starts there and
        // not at the fork.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child may leave only through _exit or the kill; returning would run the rest of the
        // test a second time. Code 3 means the byte could not be sent, code 2 that a save threw.
        if (child == 0) {
            close(ready[0]);
            char c = 1;
            if (write(ready[1], &c, 1) != 1) _exit(3);
            try {
                for (;;) {
                    CommonStaticData::saveStringList(b, name);
                    CommonStaticData::saveStringList(a, name);
                }
            } catch (...) {
                _exit(2);
            }
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first means no writer is left when the file is read and the folder
        // swept.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;

        std::string now = readBytes(file(name));
        if (now == bytesA)
            ++sawOld;
        else if (now == bytesB)
            ++sawNew;
        else
            ++torn;
        // A save cut short leaves its scratch file; the next start sweeps it away, since its writer is gone.
        int scratch = 0;
        for (const std::string& n : entries(data))
            if (n.ends_with(Ardent::RailKit::kScratchSuffix)) ++scratch;
        if (scratch > 0) ++scratchLeft;
        // The sweep must report exactly the files counted just before, and leave the layout as the
        // only entry. That also gives the next round a folder without scratch files.
        ASSERT_EQ(Ardent::RailKit::sweepScratchFiles(data), scratch);
        ASSERT_EQ(entries(data), std::vector<std::string>{name});
        ASSERT_EQ(CreatedRoadsAPI::getSingleCreatedRoads(CreatedRoadsAPI::TrackTypeAPI::RailAndRoad),
                  std::vector<std::string>{name});
    }
    std::cout << "one save: " << perSave.count() << " us, kills: " << kRounds << ", old layout: " << sawOld
              << ", new layout: " << sawNew << ", torn: " << torn
              << ", scratch file left behind: " << scratchLeft << "\n";
    RecordProperty("kills", kRounds);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("scratchLeft", scratchLeft);
    EXPECT_EQ(torn, 0);
    // Some kills must have cut a save short, or the test proved nothing.
    EXPECT_GT(scratchLeft, 0);
}
