/*
 * Checks the text and picture file layer of the data folder by comparing bytes on disk with what
 * the readers return. Saves are expected to go through a scratch file ending in ".~tmp", so a
 * failed write leaves the old content and no leftovers. Refused names are logged on saving and
 * behave as missing files on reading. The last two tests cover plain text helpers and need no
 * folder.
 */
#include "storage/CommonStaticData.h"

#include "StorageFixture.h"
#include "engine/Log.h"

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

using Ardent::RailKit::CommonStaticData;
using namespace storage_test;

namespace {

using Lines = std::vector<std::string>;

class CommonStaticDataTest : public DataFolderTest {};

// Gives false both when nothing is thrown and when the filesystem error has another code;
// exceptions of other types pass through and fail the test.
bool failsAsNotFound(const std::function<void()>& f) {
    try {
        f();
    } catch (const fs::filesystem_error& e) {
        return e.code() == std::errc::no_such_file_or_directory;
    }
    return false;
}

// Lowers the largest file this process may write, so the next write runs out of room like a full disk.
class FileSizeLimit {
  public:
    // Going over the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored the write fails with an error instead. Only the soft limit is lowered, so the
    // destructor may raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // The limit goes back up before the signal handler returns, so no write in between can hit the
    // limit with the default handler active.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

// An empty list and a list of one empty line must stay distinct: the first gives zero bytes, the
// second a single line feed. Blanks at the end of a line and UTF-8 bytes have to survive too.
TEST_F(CommonStaticDataTest, SavedLinesReadBackExactlyAndEachEndsWithALineFeed) {
    struct Case {
        Lines lines;
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{""}, "\n"},
        {{"5"}, "5\n"},
        {{"base(0)#p", "base(139)#RailStraight"}, "base(0)#p\nbase(139)#RailStraight\n"},
        {{"", "", "x"}, "\n\nx\n"},
        {{"Größe mit Ümlaut", "trailing blank "}, "Größe mit Ümlaut\ntrailing blank \n"},
    };
    for (const Case& c : cases) {
        CommonStaticData::saveStringList(c.lines, "RailAndRoad_t");
        EXPECT_EQ(readBytes(file("RailAndRoad_t")), c.bytes);
        EXPECT_EQ(CommonStaticData::getStringList("RailAndRoad_t"), c.lines) << c.bytes;
    }
}

TEST_F(CommonStaticDataTest, EmptyListMakesAnEmptyFileThatReadsAsNoLines) {
    CommonStaticData::saveStringList({}, "empty");
    ASSERT_TRUE(CommonStaticData::_fileExists("empty"));
    EXPECT_EQ(fs::file_size(file("empty")), 0u);
    EXPECT_TRUE(CommonStaticData::getStringList("empty").empty());
}

// A carriage return directly followed by a line feed is one break; other combinations are two. In
// "a\r\r\n" the first \r ends "a" and the \r\n ends an empty line, while in "a\n\r" the lone \r
// ends the empty line. A last line needs no break, and a leading UTF-8 byte order mark is dropped.
TEST_F(CommonStaticDataTest, ReadingSplitsAtLineFeedCarriageReturnOrBoth) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\r", {"a", ""}},
        {"\xEF\xBB\xBF"
         "base(1)#x\n",
         {"base(1)#x"}},
    };
    for (const Case& c : cases) {
        writeBytes(file("t"), c.bytes);
        EXPECT_EQ(CommonStaticData::getStringList("t"), c.lines) << testing::PrintToString(c.bytes);
    }
}

// Unlike getStringList, readOneLineFromFile leaves the line feed on, so a caller that wants the
// bare value has to trim it.
TEST_F(CommonStaticDataTest, SingleValueIsStoredWithItsLineFeedAndReadBackWhole) {
    CommonStaticData::saveStringToFile("redYellowCarPointIdx_a", "5");
    EXPECT_EQ(readBytes(file("redYellowCarPointIdx_a")), "5\n");
    EXPECT_EQ(CommonStaticData::readOneLineFromFile("redYellowCarPointIdx_a"), "5\n");
}

// The second list is shorter than the first, so a save that overwrote without truncating would
// leave old lines behind.
TEST_F(CommonStaticDataTest, SavingReplacesTheWholeOldContent) {
    CommonStaticData::saveStringList({"base(1)#a", "base(2)#b", "base(3)#c"}, "RailAndRoad_x");
    CommonStaticData::saveStringList({"base(9)#z"}, "RailAndRoad_x");
    EXPECT_EQ(readBytes(file("RailAndRoad_x")), "base(9)#z\n");
    EXPECT_EQ(entries(data), (Lines{"RailAndRoad_x"})) << "no scratch file stays behind";
}

TEST_F(CommonStaticDataTest, MissingFilesFailToReadAsNotFoundButDeleteQuietly) {
    EXPECT_FALSE(CommonStaticData::_fileExists("nothing"));
    EXPECT_TRUE(failsAsNotFound([] { CommonStaticData::getStringList("nothing"); }));
    EXPECT_TRUE(failsAsNotFound([] { CommonStaticData::readOneLineFromFile("nothing"); }));
    EXPECT_NO_THROW(CommonStaticData::deleteFile("nothing"));
}

// A directory is treated as a missing file by the existence check, the reader and the listing
// alike, even though an entry of that name exists.
TEST_F(CommonStaticDataTest, AFolderUnderAFileNameIsNoFile) {
    fs::create_directory(file("RailAndRoad_dir"));
    EXPECT_FALSE(CommonStaticData::_fileExists("RailAndRoad_dir"));
    EXPECT_TRUE(failsAsNotFound([] { CommonStaticData::getStringList("RailAndRoad_dir"); }));
    for (const std::string& p : CommonStaticData::getAllDirFiles())
        EXPECT_EQ(p.find("RailAndRoad_dir"), std::string::npos);
}

TEST_F(CommonStaticDataTest, RefusedNamesAreNeverWrittenNeverFoundAndNeverDeleted) {
    // Files a refused name might reach if it were taken as a path.
    writeBytes(outer / "victim", "keep\n");
    writeBytes(file("x"), "inside\n");
    // The last name is built with an explicit length of 8 because a plain literal would stop at
    // the zero byte and become "nul", which has nothing in it to refuse.
    const std::string names[] = {
        "",         ".",       "..",          "...",    "../victim",          "/etc/passwd",
        "a/b",      "x/",      "..\\victim",  "a\\b",   "tab\tname",          "new\nline",
        "bell\x07", "del\x7f", "\x1b[31mred", "x.~tmp", "RailAndRoad_x.~tmp", std::string("nul\0byte", 8)};
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        engine::LogCapture cap;
        EXPECT_FALSE(CommonStaticData::isAcceptedFileName(name));
        CommonStaticData::saveStringList({"base(0)#x"}, name);
        CommonStaticData::saveStringToFile(name, "1");
        CommonStaticData::saveTexure(name, std::vector<std::uint8_t>{1, 2, 3});
        // One message for each of the three saves above; the count is taken before the reads and
        // the delete, which are not part of it.
        EXPECT_EQ(cap.count("refused the file name"), 3);
        EXPECT_FALSE(CommonStaticData::_fileExists(name));
        EXPECT_TRUE(failsAsNotFound([&] { CommonStaticData::getStringList(name); }));
        EXPECT_TRUE(failsAsNotFound([&] { CommonStaticData::readOneLineFromFile(name); }));
        EXPECT_NO_THROW(CommonStaticData::deleteFile(name));
        // Some names hold a line feed, so the log has to escape it, or a name could split one
        // message into two lines.
        for (const std::string& line : cap.lines())
            EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // "../victim" would reach this file from the data folder, and "x/" could reach the file x.
    // Both must keep their bytes, and neither folder may gain an entry.
    EXPECT_EQ(readBytes(outer / "victim"), "keep\n");
    EXPECT_EQ(entries(outer), (Lines{"data", "victim"}));
    EXPECT_EQ(entries(data), (Lines{"x"}));
    EXPECT_EQ(readBytes(file("x")), "inside\n");
}

// The counterpart of the refused names: dots are fine unless the name is nothing but dots, and
// "~tmp" is fine without the dot before it, since ".~tmp" marks scratch files.
TEST_F(CommonStaticDataTest, OrdinaryNamesWithDotsBlanksAndLettersBeyondAsciiAreAccepted) {
    for (const std::string name : {"a", ".hidden", "a..b", "RailAndRoad_my yard", "RailAndRoad_Zürich",
                                   "Loop.png", "trackData_~tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CommonStaticData::isAcceptedFileName(name));
        CommonStaticData::saveStringList({"base(1)#x"}, name);
        EXPECT_TRUE(CommonStaticData::_fileExists(name));
        EXPECT_EQ(CommonStaticData::getStringList(name), (Lines{"base(1)#x"}));
        CommonStaticData::deleteFile(name);
        EXPECT_FALSE(CommonStaticData::_fileExists(name));
    }
}

TEST_F(CommonStaticDataTest, AWriteThatRunsOutOfRoomThrowsAndKeepsTheOldFile) {
    CommonStaticData::saveStringList({"base(1)#old"}, "RailAndRoad_full");
    // Each line takes 34 characters and a line feed, so the list needs 140 * 35 = 4900 bytes, far
    // over the 64 allowed below. The old file was saved before the limit applied.
    Lines big(140, "base(100)#RailStraightLongPartName");
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(CommonStaticData::saveStringList(big, "RailAndRoad_full"), fs::filesystem_error);
        EXPECT_THROW(CommonStaticData::saveTexure("RailAndRoad_full", std::vector<std::uint8_t>(4096, 7)),
                     fs::filesystem_error);
    }
    // The picture would have gone to "RailAndRoad_full.png", so the single entry also shows that
    // the failed picture save left nothing.
    EXPECT_EQ(readBytes(file("RailAndRoad_full")), "base(1)#old\n");
    EXPECT_EQ(entries(data), (Lines{"RailAndRoad_full"})) << "the scratch file is removed";
}

// A non-empty directory cannot be replaced by renaming a file over it, so the save fails at its
// last step. It must then throw, leave the directory's content alone and remove its scratch file.
TEST_F(CommonStaticDataTest, AWriteThatCannotTakeThePlaceOfTheOldEntryThrows) {
    fs::create_directory(file("RailAndRoad_dir"));
    writeBytes(file("RailAndRoad_dir") / "inner", "keep");
    EXPECT_THROW(CommonStaticData::saveStringList({"base(1)#x"}, "RailAndRoad_dir"), fs::filesystem_error);
    EXPECT_EQ(readBytes(file("RailAndRoad_dir") / "inner"), "keep");
    EXPECT_EQ(entries(data), (Lines{"RailAndRoad_dir"}));
}

TEST_F(CommonStaticDataTest, ListingGivesFullPathsOfFilesOnlyAndHidesScratchFiles) {
    CommonStaticData::saveStringList({"base(1)#x"}, "RailAndRoad_a");
    CommonStaticData::saveStringToFile("b", "1");
    fs::create_directory(file("folder"));
    writeBytes(file("RailAndRoad_cut.~tmp"), "base(1"); // what a save killed half-way leaves
    Lines listed = CommonStaticData::getAllDirFiles();
    // The order in which a directory is listed is not fixed, so the result is sorted before
    // comparing.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Lines{data.string() + "/RailAndRoad_a", data.string() + "/b"}));
}

TEST_F(CommonStaticDataTest, PictureBytesAreWrittenUnchangedUnderTheNameWithPng) {
    // The zero, line feed and carriage return would reveal a writer that stops at a zero byte or
    // translates line ends.
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 0xff, '\n', '\r'};
    CommonStaticData::saveTexure("RailAndRoad_Loop", bytes);
    std::string onDisk = readBytes(file("RailAndRoad_Loop.png"));
    EXPECT_EQ(std::vector<std::uint8_t>(onDisk.begin(), onDisk.end()), bytes);
    EXPECT_FALSE(CommonStaticData::_fileExists("RailAndRoad_Loop"));
}

// Both characters are searched from the start of the text, and the value runs from one past the
// first to just before the second. With the first missing, its index counts as 0, so "17)" starts
// at index 1 and gives "7". A missing second character, or one before the start, is a range error:
// in ")" the start is 1 but the end is 0. For the same reason "a#b#" fails with '#' twice, as both
// searches stop at index 1.
TEST(CommonStaticDataText, ValueBetweenTwoCharactersCountsAMissingOneAsIndexZero) {
    struct Case {
        char first, second;
        const char* text;
        const char* value; // nullptr: range error
    } cases[] = {
        {'(', ')', "base(17)#x", "17"},
        {'(', ')', "base(0)#p", "0"},
        {'(', ')', "base(139)#RailStraight", "139"},
        {'(', ')', "17)", "7"},
        {'(', ')', "()", ""},
        {'(', ')', "a)", ""},
        {'(', ')', "x(1)(2)", "1"},
        {'#', '_', "a#bc_d", "bc"},
        {'(', ')', "base(17", nullptr},
        {'(', ')', ")(", nullptr},
        {'(', ')', "", nullptr},
        {'(', ')', "base17", nullptr},
        {'(', ')', ")", nullptr},
        {'#', '#', "a#b#", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value)
            EXPECT_EQ(CommonStaticData::getValueBetweenChar(c.first, c.second, c.text), c.value);
        else
            EXPECT_THROW(CommonStaticData::getValueBetweenChar(c.first, c.second, c.text), std::out_of_range);
    }
}

// The test works on bytes: the two UTF-8 bytes of each non-ASCII letter in "Größe" go, leaving
// "Gre". "@[`{" holds the ASCII neighbours of the letter ranges, which catches a bound that is off
// by one.
TEST(CommonStaticDataText, RemovingNonAlphanumericKeepsAsciiLettersAndDigitsInOrder) {
    struct Case {
        const char* text;
        const char* kept;
    } cases[] = {
        {"My Track_2!", "MyTrack2"},
        {"", ""},
        {"abcXYZ0189", "abcXYZ0189"},
        {"Größe", "Gre"},
        {"a-b.c/d\\e", "abcde"},
        {"  \t\n", ""},
        {"日本2", "2"},
        {"@[`{", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonStaticData::RemoveNonAlphanumeric(c.text), c.kept) << c.text;
}
