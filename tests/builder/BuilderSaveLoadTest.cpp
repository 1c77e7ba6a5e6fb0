// Saving and loading through the builder's own controls never loses a saved layout and always tells the
// player what happened: damaged layouts and pictures, names that would reach another layout, a picture that
// cannot be written, oversized pictures, and a data folder that cannot hold files.
#include "BuilderFixture.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/TextEscape.h"
#include "engine/core/SceneIO.h"
#include "engine/render/Texture2D.h"
#include "storage/CommonStaticData.h"
#include "storage/TrackNameRules.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/resource.h>

using namespace buildertest;
using Ardent::RailKit::CommonStaticData;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, because the
// iterators of a failed stream are at their end from the start.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps carriage returns and a byte-order mark exactly as given. The temporary stream
// closes at the end of the statement, so the bytes are handed over before the function returns.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Works on its own copy, so the caller's list keeps its order. Comparing two sorted lists ignores
// the order of lines but still notices a line that is lost or doubled.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Lowers the largest file this process may write, so writes run out of room like a full disk.
class FileSizeLimit {
  public:
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring the
    // signal first makes the write fail with an error instead. Just the soft limit is lowered; the
    // hard one stays, so the destructor may raise the soft limit again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    // Undoes the constructor in reverse: the limit goes up before the old handler returns, so a
    // write in between cannot kill the process. Both settings belong to the whole process, so keep
    // the object's scope tight around the save under test.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

// Drives the builder with scripted clicks and typing, then compares three things: the files in the
// data folder, the message line and the parts left on the grid.
class BuilderSaveLoad : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
    }
    // Looked up afresh on each call, because the tests load the scene again and a pointer kept
    // from before could belong to the old one.
    static std::string message() {
        return GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>()->text;
    }
    static engine::InputField* nameField() {
        return GameObject::find("InputFieldTrackName")->getComponent<engine::InputField>();
    }
    /// Opens the list of saved layouts and clicks one, as the player does.
    void loadFromList(const std::string& fileName) {
        // The layout file must be written before this call. Starting the scene anew also clears
        // parts left on the grid by an earlier case.
        load("createTrackScenePlayMode");
        play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\nclick " + fileName +
             "\nframes 2\n");
    }
    // The frames after the click let a successful save restart the scene, so a check that follows
    // finds an empty grid; after a refused or failed save the parts are still there.
    void clickSave() { play(std::string("click ") + kCanvas + "ButtonSaveRailTrack\nframes 3\n"); }
    // The name goes into the script unquoted and runs to the end of the line, so it must not
    // contain a line break.
    void typeName(const std::string& name) {
        play("type " + std::string(kCanvas) + "InputFieldTrackName " + name + "\n");
    }
    fs::path file(const std::string& name) const { return data / name; }
    // Asks the game for its own list of layouts rather than reading the folder, so a test sees
    // what the player would be offered.
    static std::vector<std::string> CreatedRoads() {
        return Ardent::RailKit::CreatedRoadsAPI::getSingleCreatedRoads(
            Ardent::RailKit::CreatedRoadsAPI::TrackTypeAPI::RailAndRoad);
    }
};

// A layout of many good lines with one damaged line in it.
std::vector<std::string> fortyOneLines(const std::string& damaged, size_t at) {
    // Fills cells 20 to 60, with railStraightV on even steps and railStraightH on odd ones. Cells
    // below 20 stay free for the damaged line and for parts a test adds.
    std::vector<std::string> lines;
    for (int i = 0; static_cast<int>(lines.size()) < 41; ++i)
        lines.push_back("base(" + std::to_string(i + 20) + ")#" +
                        (i % 2 ? "railStraightH" : "railStraightV"));
    // Replaces a good line rather than inserting one, so 40 good lines remain. The index counts
    // from zero and must be below 41.
    lines[at] = damaged;
    return lines;
}

// Each case stores one damaged line among good ones, loads the layout, adds a part and saves. The
// stored lines must come back together with the new one, the damaged line included, byte for byte.
TEST_F(BuilderSaveLoad, ALayoutWithLinesItCannotReadSaysWhichAndASaveKeepsThem) {
    struct Case {
        const char* what;
        std::string damaged;
        const char* why; // on the message line
    } cases[] = {
        {"a cell the grid does not have", "base(200)#railStraightH", "the grid has no cell base(200)"},
        {"a part the game does not have", "base(3)#railMonorail", "there is no part \"railMonorail\""},
        {"no part at all", "base(3)", "it is not a layout line"},
        {"no cell index", "railStraightH#railStraightH", "it is not a layout line"},
        {"brackets the wrong way", "base)3(#railStraightH", "it is not a layout line"},
        {"an empty line", "", "it is not a layout line"},
        {"terminal escapes", "base(3)#\x1b[2J\x1b[31mrail", "there is no part \"\\x1b[2J\\x1b[31mrail\""},
        {"bytes that are no text", "base(3)#rail\xC0\xAE", "there is no part \"rail\\xc0\\xae\""},
        {"a very long line", "base(3)#" + std::string(500, 'r'), "there is no part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> original = fortyOneLines(c.damaged, 4);
        writeLayout("RailAndRoad_damaged", original);
        engine::LogCapture cap;
        loadFromList("RailAndRoad_damaged");
        // The other forty lines are on the grid, and the player is told about line 5.
        EXPECT_EQ(cellPart(20), "railStraightV");
        // Cell 60 comes from the last line of the file, so this shows that reading went on past
        // the damaged line to the end.
        EXPECT_EQ(cellPart(60), "railStraightV");
        EXPECT_NE(message().find("Line 5 Could Not Be Read"), std::string::npos) << message();
        EXPECT_NE(message().find(c.why), std::string::npos) << message();
        EXPECT_NE(message().find("Stays In The File"), std::string::npos) << message();
        // The damaged text is quoted in messages, so a control byte in a layout file must be
        // escaped before it gets to a terminal.
        for (const std::string& l : cap.lines())
            EXPECT_EQ(l.find('\x1b'), std::string::npos) << "a raw escape reached the log";
        // One more part, then Save: nothing of the stored layout is lost.
        play(layOut({{5, "railCurveNE"}}));
        clickSave();
        // 41 stored lines and the added part make 42. The comparison is sorted because the place
        // of an unread line in the saved file is not part of the promise.
        std::vector<std::string> want = original;
        want.push_back("base(5)#railCurveNE");
        EXPECT_EQ(sorted(readLines("RailAndRoad_damaged")), sorted(want));
    }
}

TEST_F(BuilderSaveLoad, SeveralUnreadLinesAreCountedAndAFileWrittenElsewhereReadsTheSame) {
    // Line ends of another system and a byte-order mark are no damage; two bad lines are.
    writeBytes(file("RailAndRoad_crlf"),
               "\xEF\xBB\xBF"
               "base(1)#railStraightH\r\nbase(2)#nothing\r\nbase(3)#railStraightH\r\nbase(999)#railEndW\r\n");
    loadFromList("RailAndRoad_crlf");
    EXPECT_EQ(cellPart(1), "railStraightH");
    EXPECT_EQ(cellPart(3), "railStraightH");
    EXPECT_NE(message().find("2 Lines Could Not Be Read, The First Is Line 2"), std::string::npos)
        << message();
    clickSave();
    // Both unread lines are kept, and the expected text has neither the byte-order mark nor
    // carriage returns.
    EXPECT_EQ(sorted(readLines("RailAndRoad_crlf")), sorted({"base(1)#railStraightH", "base(2)#nothing",
                                                             "base(3)#railStraightH", "base(999)#railEndW"}));
}

TEST_F(BuilderSaveLoad, ALoadedLayoutIsSavedBackIntoItsOwnFileAndNoOther) {
    writeLayout("RailAndRoad_my", {"base(1)#railStraightH"});
    // The two names agree up to the second underscore. If the name were cut there, my_yard would
    // turn into my and the save would overwrite the other layout.
    writeLayout("RailAndRoad_my_yard", {"base(2)#railStraightV"});
    loadFromList("RailAndRoad_my_yard");
    EXPECT_EQ(nameField()->text(), "my_yard") << "the whole name, so the player sees which layout is open";
    play(layOut({{5, "railCurveNE"}}));
    clickSave();
    EXPECT_EQ(readLines("RailAndRoad_my"), std::vector<std::string>{"base(1)#railStraightH"});
    EXPECT_EQ(sorted(readLines("RailAndRoad_my_yard")),
              sorted({"base(2)#railStraightV", "base(5)#railCurveNE"}));
    EXPECT_TRUE(cellEmpty(5)) << "the save went through and restarted the scene";
}

TEST_F(BuilderSaveLoad, AfterPlayingALoadedLayoutAndComingBackTheSaveStillKeepsItWhole) {
    writeLayout("RailAndRoad_my", {"base(1)#railStraightH"});
    // The last line names a cell the grid does not have, so it cannot be held as a part. It has to
    // survive the run and the scene reload by being carried along as unread text.
    const std::vector<std::string> stored = {"base(0)#railEndW", "base(1)#rail_train@0@E", "base(2)#railEndE",
                                             "base(200)#railStraightH"};
    writeLayout("RailAndRoad_my_yard", stored);
    loadFromList("RailAndRoad_my_yard");
    play(std::string("click ") + kCanvas + "ButtonCreateTrack\n");
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    // Escape leaves running mode for the editor with the same layout (a reload of the scene).
    play("key down Escape\nframes 1\nkey up Escape\nframes 2\n");
    ASSERT_EQ(controller()->railGameMode, RkTrainGameController::RailGameMode::Setting);
    EXPECT_EQ(nameField()->text(), "my_yard");
    clickSave();
    // A newly typed my_yard would be refused for its underscore. The save passes because the game
    // still knows, after the reload, that this name came from a loaded layout.
    EXPECT_EQ(message(), RkTrainGameController::savedMessage("my_yard")) << "saved back, not refused";
    EXPECT_EQ(sorted(readLines("RailAndRoad_my_yard")), sorted(stored));
    EXPECT_EQ(readLines("RailAndRoad_my"), std::vector<std::string>{"base(1)#railStraightH"});
}

TEST_F(BuilderSaveLoad, NewNamesThatWouldReachAnotherLayoutOrAreNoTextAreRefusedWithTheGridKept) {
    writeLayout("RailAndRoad_my", {"base(1)#railStraightH"});
    writeLayout("RailAndRoad_Loop", {"base(1)#railCurveNE"});
    // Gives Loop a real picture, so the comparison at the end of each case has bytes that a wrong
    // save could change.
    CommonStaticData::saveTexure("RailAndRoad_Loop", *engine::Texture2D::create(3, 3));
    const std::string loopPicture = readBytes(file("RailAndRoad_Loop.png"));
    using P = Ardent::RailKit::TrackNameRules::Problem;
    // A layout typed as Loop.png would be stored as RailAndRoad_Loop.png, which is the picture
    // file of Loop. The upper-case form would hit the same file where the file system ignores
    // case.
    struct Case {
        std::string typed;
        P problem;
    } cases[] = {
        {"my_yard", P::Underscore}, {"Loop.png", P::PictureName}, {"Loop.PNG", P::PictureName},
        {"x\xC0\xAE", P::NotUtf8},  {"../yard", P::NotAFileName},
    };
    const auto before = sorted(CreatedRoads());
    for (const Case& c : cases) {
        // One of the names is not valid UTF-8, so it is escaped before it goes into the test
        // output.
        SCOPED_TRACE(engine::escapeForLog(c.typed));
        load("createTrackScenePlayMode");
        play(layOut({{4, "railStraightH"}}));
        typeName(c.typed);
        clickSave();
        EXPECT_EQ(cellPart(4), "railStraightH") << "the grid stays";
        // A name that cannot be a file name has its message in the controller; the other problems
        // take theirs from TrackNameRules.
        const std::string want = c.problem == P::NotAFileName
                                     ? RkTrainGameController::kMsgBadTrackName
                                     : Ardent::RailKit::TrackNameRules::message(c.problem);
        EXPECT_EQ(message(), want);
        // No refused name may show up as a new layout, not even as an empty one.
        EXPECT_EQ(sorted(CreatedRoads()), before);
        EXPECT_EQ(readLines("RailAndRoad_my"), std::vector<std::string>{"base(1)#railStraightH"});
        EXPECT_EQ(readBytes(file("RailAndRoad_Loop.png")), loopPicture);
        // The state dump still works with whatever the field holds.
        EXPECT_NO_THROW(engine::SceneIO::dump().dump(1));
    }
}

TEST_F(BuilderSaveLoad, APictureThatCannotBeWrittenIsReportedApartFromTheSavedLayout) {
    struct Case {
        const char* what;
        bool folderInPicturesPlace;
        rlim_t fileSizeLimit; // 0: none
    } cases[] = {
        {"a folder where the picture goes", true, 0},
        {"a disk with room for the layout only", false, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty folder; otherwise the directory put in the picture's
        // place by the first case would spoil the second.
        fs::remove_all(data);
        fs::create_directories(data);
        if (c.folderInPicturesPlace) fs::create_directory(file("RailAndRoad_pic.png"));
        load("createTrackScenePlayMode");
        play(layOut({{4, "railStraightH"}, {5, "railStraightH"}}));
        typeName("pic");
        {
            // The limit exists just for the case that asks for one, and the inner block lifts it
            // before the results are read.
            std::optional<FileSizeLimit> limit;
            // The two layout lines take about 44 bytes and fit well within 600, while the picture
            // has to be larger than that for this case to fail as intended.
            if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
            clickSave();
        }
        EXPECT_EQ(readLines("RailAndRoad_pic"),
                  (std::vector<std::string>{"base(4)#railStraightH", "base(5)#railStraightH"}));
        EXPECT_EQ(message(),
                  RkTrainGameController::savedMessage("pic") + RkTrainGameController::kMsgPictureNotSaved)
            << "saved, and the picture said apart";
        EXPECT_TRUE(cellEmpty(4)) << "the scene restarted as after any save";
    }
}

// Layout and picture must stay a matching pair: when the new layout cannot be stored, the old
// picture may not be replaced either.
TEST_F(BuilderSaveLoad, ALayoutThatCannotBeWrittenKeepsTheOldLayoutAndItsPicture) {
    writeLayout("RailAndRoad_full", {"base(1)#railStraightH"});
    CommonStaticData::saveTexure("RailAndRoad_full", *engine::Texture2D::create(3, 3));
    const std::string oldPicture = readBytes(file("RailAndRoad_full.png"));
    loadFromList("RailAndRoad_full");
    play(layOut({{7, "railStraightV"}}));
    {
        // Ten bytes are less than the first line, base(1)#railStraightH, which has 21 characters,
        // so the layout itself cannot be written.
        FileSizeLimit limit(10);
        clickSave();
    }
    EXPECT_EQ(message(), RkTrainGameController::kMsgSaveFailed);
    EXPECT_EQ(readLines("RailAndRoad_full"), std::vector<std::string>{"base(1)#railStraightH"});
    EXPECT_EQ(readBytes(file("RailAndRoad_full.png")), oldPicture);
    EXPECT_EQ(cellPart(7), "railStraightV") << "the grid stays for another try";
}

TEST_F(BuilderSaveLoad, ASavedLinkAtTheScratchNameIsNotFollowed) {
    // The target lies beside the data folder, not in it, and stands for a file that a save has no
    // business touching.
    const fs::path victim = data.parent_path() / (data.filename().string() + "-victim");
    writeBytes(victim, "keep me\n");
    // Links wait at the scratch names of both the layout and its picture. A save that opened
    // either one through the link would overwrite the target.
    fs::create_symlink(victim, file("RailAndRoad_Loop.~tmp"));
    fs::create_symlink(victim, file("RailAndRoad_Loop.png.~tmp"));
    play(layOut({{4, "railStraightH"}}));
    typeName("Loop");
    clickSave();
    EXPECT_EQ(readBytes(victim), "keep me\n");
    EXPECT_EQ(readLines("RailAndRoad_Loop"), std::vector<std::string>{"base(4)#railStraightH"});
    // Removed by hand because it is outside the data folder.
    fs::remove(victim);
}

TEST_F(BuilderSaveLoad, OversizedPicturesAreNotShownAndEachPictureIsDecodedOnce) {
    writeLayout("RailAndRoad_huge", {"base(1)#railStraightH"});
    writeLayout("RailAndRoad_small", {"base(1)#railStraightH"});
    writeLayout("RailAndRoad_other", {"base(1)#railStraightH"});
    // 4096 by 2 is 8192 pixels, far fewer than the 80640 of the accepted 336 by 240 picture. A
    // limit on the pixel count alone could not tell them apart this way; the long side has to
    // count.
    CommonStaticData::saveTexure("RailAndRoad_huge", *engine::Texture2D::create(4096, 2));
    CommonStaticData::saveTexure("RailAndRoad_small", *engine::Texture2D::create(336, 240));
    writeBytes(file("RailAndRoad_other.png"), "not a picture");
    // Capturing must begin before the scene loads, because the pictures are read and complained
    // about during that load.
    engine::LogCapture cap;
    load("createTrackScenePlayMode");
    // Null means that the item is not in the list, that its image is switched off, or that it has
    // no texture.
    auto pictureOf = [&](const std::string& name) -> std::shared_ptr<engine::Texture2D> {
        GameObject* button = findAny(name);
        if (!button) return nullptr;
        auto* raw = button->parent()->transform().find("ImageTrackType")->getComponent<engine::RawImage>();
        return raw->enabled() ? raw->texture : nullptr;
    };
    EXPECT_FALSE(pictureOf("RailAndRoad_huge"));
    EXPECT_FALSE(pictureOf("RailAndRoad_other"));
    ASSERT_TRUE(pictureOf("RailAndRoad_small"));
    EXPECT_EQ(pictureOf("RailAndRoad_small")->width(), 336);
    EXPECT_EQ(cap.count("larger than a layout picture may be"), 1);
    EXPECT_EQ(cap.count("is not a readable PNG"), 1);
    // Deleting a layout fills the list again; the pictures are not read again.
    // The list items share one name, so the delete button is pressed on the item itself.
    GameObject* other = findAny("RailAndRoad_other")->parent();
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\n");
    // Calls the handler directly with this item's button, since a scripted click by path could
    // land on another item of the same name.
    controller()->gotDeleteAssetButtonClick(other->transform().find("ButtonDeleteAsset"));
    play("click CanvasDialogs/PanelConfirmDeleteTrack/Dialog/ButtonConfirmDeleteTrack\nframes 2\n");
    EXPECT_FALSE(CommonStaticData::_fileExists("RailAndRoad_other"));
    EXPECT_TRUE(CommonStaticData::_fileExists("RailAndRoad_small"));
    // The count runs from the start of the capture, so a second reading during the refill would
    // make it 2.
    EXPECT_EQ(cap.count("larger than a layout picture may be"), 1);
    ASSERT_TRUE(pictureOf("RailAndRoad_small"));
}

// The game must start even when its data folder cannot be used, name the folder and the reason,
// and keep the grid when a save fails.
TEST_F(BuilderSaveLoad, AnUnusableDataFolderIsToldOnTheMessageLineAtStart) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        void (*make)(const fs::path& at);
        const char* says;
    } cases[] = {
        {"a dangling link", [](const fs::path& at) { fs::create_symlink(at.string() + "-nowhere", at); },
         "is a link to a folder that does not exist"},
        {"a plain file", [](const fs::path& at) { writeBytes(at, "x"); }, "is a plain file, not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = data.string() + "-unusable";
        c.make(at);
        // Must come before the load, as the message is expected right after the scene starts.
        engine::DataFolder::set(at);
        load("createTrackScenePlayMode");
        EXPECT_NE(message().find(c.says), std::string::npos) << message();
        EXPECT_NE(message().find(at.string()), std::string::npos) << message();
        // Editing goes on; a save says it was not written.
        play(layOut({{4, "railStraightH"}}));
        typeName("yard");
        clickSave();
        EXPECT_EQ(message(), RkTrainGameController::kMsgSaveFailed);
        EXPECT_EQ(cellPart(4), "railStraightH");
        std::error_code ec;
        // For the link case this removes the link itself, not what it points to. The error code
        // form does not throw, so the next line still runs.
        fs::remove_all(at, ec);
        // Puts the fixture's own folder back for the next case and for whatever follows the test.
        engine::DataFolder::set(data);
    }
}

} // namespace
