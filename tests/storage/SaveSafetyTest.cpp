// Saves that never write outside their file: scratch files of their own, links never followed, scratch
// files of saves cut short swept away, oversized pictures refused unread, and the names a new layout may
// take.
#include "storage/AtomicFile.h"
#include "storage/CommonStaticData.h"
#include "storage/CreatedRoadsAPI.h"
#include "storage/TrackNameRules.h"

#include "StorageFixture.h"
#include "engine/Log.h"
#include "engine/TextEscape.h"
#include "engine/render/Texture2D.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::CreatedRoadsAPI;
using namespace storage_test;
namespace Names = Ardent::RailKit::TrackNameRules;

namespace {

class SaveSafetyTest : public DataFolderTest {};

// Goes by the suffix alone, so it finds both the names with a process id and the older fixed ones.
std::vector<std::string> scratchFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (const std::string& n : entries(dir))
        if (n.ends_with(Ardent::RailKit::kScratchSuffix)) out.push_back(n);
    return out;
}

std::string lines(char part, int cells) {
    std::string s;
    for (int i = 0; i < cells; ++i)
        s += "base(" + std::to_string(i) + ")#" + std::string(40, part) + "\n";
    return s;
}

// Splitting and saving again must give back the same bytes, so the final line break must not turn
// into an extra empty line.
std::vector<std::string> asLines(const std::string& bytes) {
    return CommonStaticData::splitLines(bytes);
}

// Sets access and modification time to the given number of seconds ago. The flag ages a link
// itself and leaves its target's times alone.
void setAge(const fs::path& p, int seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

} // namespace

TEST_F(SaveSafetyTest, LinksInTheDataFolderAreNeverWrittenThrough) {
    const fs::path victim = outer / "victim";
    writeBytes(victim, "keep me\n");
    struct Case {
        const char* what;
        const char* link; // a link to the victim under this name
        const char* save; // then this layout (or its picture) is saved
        bool picture;
    } cases[] = {
        {"the old fixed scratch name of a layout", "RailAndRoad_Loop.~tmp", "RailAndRoad_Loop", false},
        {"the old fixed scratch name of a picture", "RailAndRoad_Loop.png.~tmp", "RailAndRoad_Loop", true},
        {"the layout file itself", "RailAndRoad_Linked", "RailAndRoad_Linked", false},
        {"the picture file itself", "RailAndRoad_Linked.png", "RailAndRoad_Linked", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is removed at the end of each case and made anew here, so that a link or file
        // of one case can't affect the next.
        fs::create_directories(data);
        // The link has to be in place before the save, which then meets it either under a scratch
        // name or under the final name.
        fs::create_symlink(victim, file(c.link));
        if (c.picture)
            CommonStaticData::saveTexure(c.save, std::vector<std::uint8_t>{1, 2, 3});
        else
            CommonStaticData::saveStringList({"base(0)#railStraightH"}, c.save);
        EXPECT_EQ(readBytes(victim), "keep me\n");
        // A picture lands under the saved name plus ".png", a layout under the name as it is. The
        // three picture bytes are stored unchanged, without being checked as a PNG.
        const std::string written = c.picture ? std::string(c.save) + ".png" : c.save;
        EXPECT_FALSE(fs::is_symlink(file(written))) << "the save is a file of its own";
        EXPECT_EQ(readBytes(file(written)),
                  c.picture ? std::string("\x01\x02\x03") : "base(0)#railStraightH\n");
        fs::remove_all(data);
    }
}

TEST_F(SaveSafetyTest, TwoProcessesSavingTheSameNameNeverTearTheFile) {
    const std::string name = "RailAndRoad_shared";
    const std::string a = lines('a', 140), b = lines('b', 97);
    CommonStaticData::saveStringList(asLines(a), name);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            try {
                // Writer 0 starts with a and writer 1 with b, and both alternate, so in the same
                // step they save different layouts under one name.
                for (int i = 0; i < 60; ++i)
                    CommonStaticData::saveStringList(asLines(i % 2 == w ? a : b), name);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
    }
    int reads = 0, torn = 0;
    // Reads the file once per pass while the writers work, then polls them without blocking. A
    // writer that has ended is set to 0 so it isn't waited for twice, and the loop ends when both
    // are 0.
    for (bool running = true; running;) {
        const std::string now = readBytes(file(name));
        ++reads;
        if (now != a && now != b) ++torn;
        int status = 0;
        running = false;
        for (pid_t& p : writers) {
            if (p > 0 && waitpid(p, &status, WNOHANG) == p) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
                p = 0;
            }
            running = running || p > 0;
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Either layout may win, since the order of the last two saves is not fixed. Both writers
    // ended normally, so no scratch file may remain.
    const std::string last = readBytes(file(name));
    EXPECT_TRUE(last == a || last == b);
    EXPECT_TRUE(scratchFiles(data).empty());
}

TEST_F(SaveSafetyTest, ScratchFilesOfSavesCutShortAreSweptAndLiveOnesKept) {
    fs::create_directories(data);
    // This child ends at once and is reaped below, which leaves a process id that no longer
    // belongs to a running process.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    // A process that is still running: a second copy of the game in the middle of a save.
    pid_t alive = fork();
    if (alive == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(alive, 0);
    const fs::path victim = outer / "victim";
    writeBytes(victim, "keep me\n");
    // The number between ".~" and "-" is the writer's process id. A dead writer's file goes at any
    // age; a live writer's stays when new but goes at 3600 seconds. Names without an id are judged
    // by age: 0 stays, 600 goes. Rows one, three, five and six are swept, which gives the 4 in the
    // log check.
    struct Case {
        std::string name;
        int ageSeconds;
        bool link;
        bool swept;
    } cases[] = {
        {".~" + std::to_string(gone) + "-1a2b.~tmp", 0, false, true},
        {".~" + std::to_string(alive) + "-3c4d.~tmp", 0, false, false},
        {".~" + std::to_string(alive) + "-5e6f.~tmp", 3600, false, true},
        {"RailAndRoad_Loop.~tmp", 0, false, false}, // an older build's name, maybe still being written
        {"RailAndRoad_Old.~tmp", 600, false, true},
        {".~" + std::to_string(gone) + "-7a8b.~tmp", 0, true, true},
    };
    for (const Case& c : cases) {
        if (c.link)
            fs::create_symlink(victim, file(c.name));
        else
            writeBytes(file(c.name), "half a layout");
        // The age is set after the file is written, because writing would renew its time.
        if (c.ageSeconds) setAge(file(c.name), c.ageSeconds);
    }
    writeBytes(file("RailAndRoad_Loop"), "base(0)#railStraightH\n");
    engine::LogCapture cap;
    // The first listing of a run sweeps; the layouts themselves stay.
    EXPECT_EQ(CreatedRoadsAPI::getSingleCreatedRoads(CreatedRoadsAPI::TrackTypeAPI::RailAndRoad),
              std::vector<std::string>{"RailAndRoad_Loop"});
    // The second process is ended only after the listing; it has to be running while the sweep
    // decides about its files.
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    // symlink_status looks at the link itself and not at the victim behind it, so a link counts as
    // swept only when the link is gone.
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(file(c.name))), !c.swept) << c.name;
    EXPECT_EQ(readBytes(victim), "keep me\n");
    EXPECT_EQ(readBytes(file("RailAndRoad_Loop")), "base(0)#railStraightH\n");
    EXPECT_TRUE(cap.contains("removed 4 scratch file(s)")) << (cap.lines().empty() ? "" : cap.lines()[0]);
}

TEST_F(SaveSafetyTest, PicturesLargerThanALayoutPictureAreRefusedBeforeDecoding) {
    // The limit holds for each side, not for the area: 2048 x 1 passes while 2049 x 1 and 1 x 2049
    // are refused, though they have far fewer pixels than the accepted 336 x 240.
    struct Case {
        int width, height;
        bool shown;
    } cases[] = {
        {336, 240, true}, {2048, 1, true}, {2049, 1, false}, {1, 2049, false}, {8192, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CommonStaticData::saveTexure("RailAndRoad_pic", *engine::Texture2D::create(c.width, c.height));
        engine::LogCapture cap;
        auto t = CommonStaticData::getTextureFromFile("RailAndRoad_pic");
        EXPECT_EQ(t != nullptr, c.shown);
        if (!c.shown) {
            EXPECT_TRUE(cap.contains("larger than a layout picture may be")) << cap.lines().size();
        }
    }
    // A file too large to be a picture is not even read.
    {
        // Seeking to one past the limit and writing a byte makes the file two bytes larger than
        // allowed without writing the rest. The block closes the stream, so the full size is on
        // disk before the picture is asked for.
        std::ofstream big(file("RailAndRoad_big.png"), std::ios::binary);
        big.seekp(static_cast<std::streamoff>(CommonStaticData::kMaxPictureFileBytes) + 1);
        big.put('x');
    }
    engine::LogCapture cap;
    EXPECT_EQ(CommonStaticData::getTextureFromFile("RailAndRoad_big"), nullptr);
    EXPECT_TRUE(cap.contains("RailAndRoad_big.png is larger than a layout picture may be"));
}

TEST(TrackNameRules, NewNamesThatWouldBeCutHiddenOrAreNoTextAreRefused) {
    using P = Names::Problem;
    // Each row gives the one problem that must be reported. ".png" is refused in any letter case
    // and also in mid-name, as in "a.PnG.b", while ".pn" passes. Length is counted in bytes:
    // exactly kMaxNameBytes is accepted, one more is TooLong.
    struct Case {
        std::string name;
        P want;
    } cases[] = {
        {"yard", P::None},
        {"Gare du Nord 2", P::None},
        {"Bahnhof Köln", P::None},
        {"", P::Empty},
        {"my_yard", P::Underscore},
        {"_", P::Underscore},
        {"Loop.png", P::PictureName},
        {"Loop.PNG", P::PictureName},
        {"a.PnG.b", P::PictureName},
        {"Loop.pn", P::None},
        {std::string("\xC0\xAE"), P::NotUtf8},         // overlong "."
        {std::string("ab\xE0\x80\xAF"), P::NotUtf8},   // overlong "/"
        {std::string("\xED\xA0\x80"), P::NotUtf8},     // a surrogate
        {std::string("K\xC3"), P::NotUtf8},            // cut short
        {std::string("\xF4\x90\x80\x80"), P::NotUtf8}, // above U+10FFFF
        {"../yard", P::NotAFileName},
        {"a\\b", P::NotAFileName},
        {"line\nbreak", P::NotAFileName},
        {"x.~tmp", P::NotAFileName},
        {std::string(Names::kMaxNameBytes, 'y'), P::None},
        {std::string(Names::kMaxNameBytes + 1, 'y'), P::TooLong},
    };
    for (const Case& c : cases) {
        // The name is escaped for the failure text because some rows hold broken UTF-8 or a line
        // break.
        EXPECT_EQ(Names::check(c.name, CreatedRoadsAPI::namePrefixRailAndRoad), c.want)
            << "\"" << engine::escapeForLog(c.name) << "\"";
        if (c.want != P::None) {
            // A refusal must come with a text to show, so a newly added problem needs a message
            // too.
            EXPECT_FALSE(Names::message(c.want).empty());
        }
    }
}
