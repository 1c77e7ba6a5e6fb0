// Editing in the builder scene: choosing parts, laying and clearing cells, undo and redo, saving,
// listing, loading and deleting layouts, the message line and the grid camera's sliders.
#include "BuilderFixture.h"

#include "builder/RkUIDragAndHide.h"
#include "engine/anim/Animator.h"
#include "kit/OnMouseEventController.h"
#include "storage/CommonStaticData.h"

#include <fstream>

using namespace buildertest;
using Ardent::RailKit::CommonStaticData;

namespace {

class BuilderEditing : public BuilderTest {
  protected:
    // The base set-up must come first: it gives the test its own empty data folder, and the scene
    // loaded next has to see that one.
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
    }
    // The image whose colour marks the selected part. The part must be in the palette, since the
    // lookup is used without a null check.
    engine::Image* frameOf(const std::string& part) {
        return GameObject::find(std::string(kPalette) + "TrackPart_" + part)->getComponent<engine::Image>();
    }
    GameObject* listRoot() { return findAny("ContentCreatedassetDataRoot"); }
    // Asks the storage side which layouts exist, independently of what the scene's list shows.
    static std::vector<std::string> CreatedRoads() {
        return Ardent::RailKit::CreatedRoadsAPI::getSingleCreatedRoads(
            Ardent::RailKit::CreatedRoadsAPI::TrackTypeAPI::RailAndRoad);
    }
    // Reads the visible list from top to bottom as text. An item without a TextAssetName child
    // yields "(no data)", so a test can tell the placeholder from an entry for a layout.
    std::vector<std::string> listedNames() {
        std::vector<std::string> out;
        for (GameObject* item : listRoot()->transform().children()) {
            // Inactive children stay in the hierarchy but are not on show, so they must not count
            // as listed.
            if (!item->activeSelf()) continue;
            GameObject* t = item->transform().find("TextAssetName");
            out.push_back(t ? t->getComponent<engine::Text>()->text : std::string("(no data)"));
        }
        return out;
    }
};

const engine::Color kGreen{0.2f, 0.85f, 0.3f, 1.0f};
const engine::Color kWhite{1, 1, 1, 1};

TEST_F(BuilderEditing, StartsWithTheStraightRailSelectedAndTintedGreen) {
    EXPECT_EQ(controller()->currentSelectedTrackPartImage->name, "railStraightH");
    EXPECT_EQ(frameOf("railStraightH")->color, kGreen);
    // One indicator of each kind for every cell of the 14 by 10 grid, with indexes 0 to 139. Cell
    // 17 below samples that an indicator's place in the list equals the index of the cell it sits
    // on.
    EXPECT_EQ(controller()->listOfTrainIndicatorOnStationPanel.size(), 140u);
    EXPECT_EQ(controller()->listOfSwitchIndicatorOnStationPanel.size(), 140u);
    EXPECT_EQ(controller()->listOfTrainIndicatorOnStationPanel[17]->gameObject()->parent(), cell(17));
}

// Uses a real click on the palette item, where layOut sends the controller a message instead. The
// old frame must go back to white, or two parts would look selected.
TEST_F(BuilderEditing, ClickingAPaletteItemSelectsItsPictureAndMovesTheHighlight) {
    play(std::string("click ") + kPalette + "TrackPart_railCurveNE\n");
    EXPECT_EQ(controller()->currentSelectedTrackPartImage->name, "railCurveNE");
    EXPECT_EQ(frameOf("railCurveNE")->color, kGreen);
    EXPECT_EQ(frameOf("railStraightH")->color, kWhite);
}

TEST_F(BuilderEditing, ClickingCellsLaysAndClearsParts) {
    struct Step {
        const char* select;
        int cell;
        const char* expect; // picture shown afterwards
        bool empty;
    };
    // The steps share one grid, so their order matters. Cell 4 gets railStraightV, is cleared by a
    // click with railSwich_2 selected, and takes railSwich_2 only on the click after that.
    const Step steps[] = {
        {"railCurveNE", 3, "railCurveNE", false},
        {"railStraightV", 4, "railStraightV", false},
        // A filled cell is cleared whatever part is selected.
        {"railStraightV", 3, "basePlaneBordered", true},
        {"railSwich_2", 4, "basePlaneBordered", true},
        {"railSwich_2", 4, "railSwich_2", false},
    };
    for (const Step& s : steps) {
        play(layOut({{s.cell, s.select}}));
        EXPECT_EQ(cellPart(s.cell), s.expect) << s.select << " on " << s.cell;
        EXPECT_EQ(cellEmpty(s.cell), s.empty) << s.select << " on " << s.cell;
    }
}

// A layout holds one car. Laying road_carV on cell 9 empties cell 5, where road_carH stood, while
// the plain road on cell 6 stays.
TEST_F(BuilderEditing, LayingASecondCarPartMovesTheCar) {
    play(layOut({{5, "road_carH"}, {6, "roadStraightH"}, {9, "road_carV"}}));
    EXPECT_TRUE(cellEmpty(5));
    EXPECT_EQ(cellPart(5), "basePlaneBordered");
    EXPECT_EQ(cellPart(6), "roadStraightH");
    EXPECT_EQ(cellPart(9), "road_carV");
}

TEST_F(BuilderEditing, CleanTrackEmptiesEveryCell) {
    play(layOut({{0, "railCurveSE"}, {77, "railStraightH"}, {139, "railEndW"}}) + "click " + kCanvas +
         "ButtonCleanTrack\n");
    // The first cell, the last one and one between them, so a clean-up loop that stops short at
    // either end is noticed.
    for (int i : {0, 77, 139}) {
        EXPECT_TRUE(cellEmpty(i)) << i;
        EXPECT_EQ(cellPart(i), "basePlaneBordered") << i;
    }
}

// Three edits fill cells 1, 2 and 3. Two undos leave only cell 1, and one redo brings back cell 2,
// with cell 3 still waiting to be redone when the next edit comes.
TEST_F(BuilderEditing, UndoAndRedoWalkBackAndForthThroughSeveralEdits) {
    play(layOut({{1, "railStraightH"}, {2, "railStraightH"}, {3, "railCurveSW"}}));
    // This is a plain C string, so the first operand below has to be wrapped in std::string before
    // the two can be joined with +.
    auto undoKeys = "key down Ctrl\nkey down Z\nkey up Z\nkey up Ctrl\n";
    play(std::string(undoKeys) + undoKeys);
    EXPECT_EQ(cellPart(1), "railStraightH");
    EXPECT_TRUE(cellEmpty(2));
    EXPECT_TRUE(cellEmpty(3));
    play("key down Ctrl\nkey down Y\nkey up Y\nkey up Ctrl\n");
    EXPECT_EQ(cellPart(2), "railStraightH");
    EXPECT_FALSE(cellEmpty(2));
    EXPECT_TRUE(cellEmpty(3));
    // A new edit forgets what could be redone.
    play(layOut({{20, "railStraightV"}}) + "click " + kCanvas + "ButtonRedo\n");
    // Cell 3 was the edit still open for redo. Had the redo steps outlived the edit on cell 20,
    // the button would have filled it again.
    EXPECT_TRUE(cellEmpty(3));
    // The history is now cell 1, cell 2, cell 20, so two undos take back 20 and then 2.
    play(std::string("click ") + kCanvas + "ButtonUndo\nclick " + kCanvas + "ButtonUndo\n");
    EXPECT_TRUE(cellEmpty(20));
    EXPECT_TRUE(cellEmpty(2));
    EXPECT_EQ(cellPart(1), "railStraightH");
}

// Moving the car changes two cells, 5 and 9, and cleaning the track can change them all. One undo
// must restore the whole change; a step per cell would leave two cars or none halfway through.
TEST_F(BuilderEditing, UndoTakesBackACarMoveAndACleanTrackAsOneStepEach) {
    play(layOut({{5, "road_carH"}, {9, "road_carV"}}));
    play(std::string("click ") + kCanvas + "ButtonUndo\n");
    EXPECT_EQ(cellPart(5), "road_carH");
    EXPECT_TRUE(cellEmpty(9));
    play(std::string("click ") + kCanvas + "ButtonCleanTrack\n");
    EXPECT_TRUE(cellEmpty(5));
    play(std::string("click ") + kCanvas + "ButtonUndo\n");
    EXPECT_EQ(cellPart(5), "road_carH");
    EXPECT_FALSE(cellEmpty(5));
}

TEST_F(BuilderEditing, SavingWritesOneLinePerFilledCellAndItsThumbnailThenRestartsWithTheLayoutListed) {
    // The cells are laid in the order 17, 3, 139, while the file is expected in index order 3, 17,
    // 139. The closing frames give the scene time to restart after the save.
    play(layOut({{17, "railStraightH"}, {3, "railCurveNE"}, {139, "railEndW"}}) + "type " + kCanvas +
         "InputFieldTrackName yard\nclick " + kCanvas + "ButtonSaveRailTrack\nframes 3\n");
    EXPECT_EQ(
        readLines("RailAndRoad_yard"),
        (std::vector<std::string>{"base(3)#railCurveNE", "base(17)#railStraightH", "base(139)#railEndW"}));
    auto thumb = CommonStaticData::getTextureFromFile("RailAndRoad_yard");
    ASSERT_TRUE(thumb);
    // The picture has 24 pixels per cell: 14 columns give 336 and 10 rows give 240.
    EXPECT_EQ(thumb->width(), 14 * 24);
    EXPECT_EQ(thumb->height(), 10 * 24);
    // The restarted scene: an empty grid, and the list shows the layout with its picture.
    EXPECT_TRUE(cellEmpty(3));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"yard"}) << "the plain name, as typed";
    GameObject* item = listRoot()->transform().child(0);
    // The button carries the prefixed file name while the label shows the plain one. Scripts rely
    // on this to click a given layout by its file name.
    EXPECT_TRUE(item->transform().find("RailAndRoad_yard")) << "the load button is named after the file";
    auto* raw = item->transform().find("ImageTrackType")->getComponent<engine::RawImage>();
    EXPECT_TRUE(raw->enabled());
    ASSERT_TRUE(raw->texture);
    EXPECT_EQ(raw->texture->width(), 14 * 24);
}

// No name is typed before the click on save. The part still on cell 4 shows that the scene did not
// restart either, as it does after a successful save.
TEST_F(BuilderEditing, AnEmptyNameSavesNothingAndKeepsTheGrid) {
    play(layOut({{4, "railStraightH"}}) + "click " + kCanvas + "ButtonSaveRailTrack\nframes 3\n");
    EXPECT_TRUE(CreatedRoads().empty());
    EXPECT_EQ(cellPart(4), "railStraightH");
}

// The name ../yard has a path separator and would lead out of the data folder. The player must
// keep the work on the grid and be told to choose another name.
TEST_F(BuilderEditing, ANameTheDataFolderRefusesKeepsTheGridAndSaysSo) {
    play(layOut({{4, "railStraightH"}}) + "type " + kCanvas + "InputFieldTrackName ../yard\nclick " +
         kCanvas + "ButtonSaveRailTrack\nframes 3\n");
    EXPECT_TRUE(CreatedRoads().empty());
    EXPECT_EQ(cellPart(4), "railStraightH");
    EXPECT_EQ(GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>()->text,
              RkTrainGameController::kMsgBadTrackName);
}

// The data folder is new for each test and nothing was saved, so the placeholder is the single
// entry.
TEST_F(BuilderEditing, WithNoSavedLayoutTheListShowsTheNoDataItem) {
    EXPECT_EQ(listedNames(), std::vector<std::string>{"(no data)"});
    EXPECT_EQ(listRoot()->transform().child(0)->name(), "CreatedAssetsItemNodata(Clone)");
}

TEST_F(BuilderEditing, LoadingALayoutFillsTheGridAndShowsItsWholeName) {
    // A new layout could not take this name because of its second underscore, but a stored one
    // must still load. A listing that cut at every "_" would show just "my".
    writeLayout("RailAndRoad_my_yard",
                {"base(0)#railCurveSE", "base(1)#railStraightH", "base(2)#noSuchPart"});
    // The scene was already loaded during set-up, before the file existed, so it is loaded again
    // to list the new layout.
    load("createTrackScenePlayMode");
    play(std::string("click ") + kCanvas +
         "ButtonSavedTracks\nwait 0.5\nclick RailAndRoad_my_yard\nframes 2\n");
    auto* field = GameObject::find("InputFieldTrackName")->getComponent<engine::InputField>();
    EXPECT_EQ(field->text(), "my_yard");
    EXPECT_TRUE(field->interactable) << "another name saves a copy";
    EXPECT_EQ(cellPart(0), "railCurveSE");
    EXPECT_FALSE(cellEmpty(0));
    EXPECT_EQ(cellPart(1), "railStraightH");
    // Cell 2 names a part unknown to the palette. That line is passed over without stopping the
    // load, so cells 0 and 1 are filled all the same.
    EXPECT_TRUE(cellEmpty(2)) << "a part without picture in the palette is skipped";
    EXPECT_TRUE(listRoot()->activeSelf()) << "the list still offers the layouts when opened again";
    auto* panel = findAny("PanelCreatedTracks")->getComponent<Ardent::RailKit::RkUIDragAndHide>();
    EXPECT_FALSE(panel->isOpen) << "the list closes once a layout is loaded";
}

TEST_F(BuilderEditing, DeletingASavedLayoutAsksFirstThenRemovesItsFilesAndItsEntry) {
    writeLayout("RailAndRoad_north", {"base(0)#railStraightH"});
    writeLayout("RailAndRoad_south", {"base(1)#railStraightH"});
    // Only north gets a picture, so the checks further down can show that deleting removes the
    // layout file and the .png beside it.
    CommonStaticData::saveTexure("RailAndRoad_north", *engine::Texture2D::create(4, 4));
    load("createTrackScenePlayMode");
    ASSERT_EQ(listedNames().size(), 2u);
    GameObject* north = nullptr;
    // The item is found by its load button, not by its position, so the test does not depend on
    // the order of the list.
    for (GameObject* item : listRoot()->transform().children())
        if (item->transform().find("RailAndRoad_north")) north = item;
    ASSERT_TRUE(north);
    // The full path picks north's own delete button; the bare name would not say which item is
    // meant.
    std::string deleteButton = north->path() + "/ButtonDeleteAsset";
    GameObject* dialog = findAny("PanelConfirmDeleteTrack");
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\nclick " + deleteButton + "\n");
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_NE(dialog->transform()
                  .find("Dialog/TextConfirmDeleteTrack")
                  ->getComponent<engine::Text>()
                  ->text.find("north"),
              std::string::npos);
    // Cancel is tried first and must leave the file in place. The same delete button then opens
    // the dialog again for the confirmed run.
    play("click CanvasDialogs/PanelConfirmDeleteTrack/Dialog/ButtonCancelDeleteTrack\n");
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_TRUE(CommonStaticData::_fileExists("RailAndRoad_north"));
    play("click " + deleteButton +
         "\nclick CanvasDialogs/PanelConfirmDeleteTrack/Dialog/ButtonConfirmDeleteTrack\nframes 2\n");
    EXPECT_FALSE(CommonStaticData::_fileExists("RailAndRoad_north"));
    EXPECT_FALSE(CommonStaticData::_fileExists("RailAndRoad_north.png"));
    EXPECT_TRUE(CommonStaticData::_fileExists("RailAndRoad_south"));
    // The test does not load the scene again here, so the entry has to leave the list as part of
    // the deletion.
    EXPECT_EQ(listedNames(), std::vector<std::string>{"south"});
}

// The messages share one line, and the timer of the first still runs after the second replaces it.
// The first is shown at 0 s and the second at 3 s; at 6.1 s the line is blank, although the second
// has been up for just 3.1 s.
TEST_F(BuilderEditing, AMessageShownSoonAfterAnotherIsClearedWhenTheEarlierOnesSixSecondsEnd) {
    auto* line = GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>();
    controller()->showMessage("first");
    run(3.0);
    controller()->showMessage("second");
    EXPECT_EQ(line->text, "second");
    run(3.1);
    EXPECT_EQ(line->text, "");
}

// Each slider's value is expected unchanged on the camera: the zoom as its orthographic size, the
// other two as its x and y position. The panel is opened first and given half a second before the
// sliders are used.
TEST_F(BuilderEditing, TheThreeSlidersZoomAndMoveTheGridCamera) {
    GameObject* cam = GameObject::find("CameraGrid");
    const std::string settings = "CanvasViewSettings/PanelSettings/Body/";
    play(std::string("click ") + kCanvas + "ButtonSettings\nwait 0.5\n" + "slider " + settings +
         "SliderCameraZoom 6\n" + "slider " + settings + "SliderCameraZoomMoveDX -3\n" + "slider " +
         settings + "SliderCameraZoomMoveUPDOWN 4002\n");
    EXPECT_FLOAT_EQ(cam->getComponent<engine::Camera>()->orthographicSize, 6.0f);
    EXPECT_FLOAT_EQ(cam->transform().position().x, -3.0f);
    EXPECT_FLOAT_EQ(cam->transform().position().y, 4002.0f);
}

TEST_F(BuilderEditing, WhileThePointerIsOnAZoomSliderGridClicksChangeNothing) {
    const std::string slider = "CanvasViewSettings/PanelSettings/Body/SliderCameraZoom";
    play(std::string("click ") + kCanvas + "ButtonSettings\nwait 0.5\n");
    // The slider's place on screen is computed from its rectangle, so the pointer still lands on
    // it if the panel's layout changes.
    engine::Rect r = engine::uiScreenRect(GameObject::find(slider));
    play("pointer " + std::to_string(r.center().x) + " " + std::to_string(r.center().y) +
         " move\nframes 1\n");
    EXPECT_FALSE(controller()->canClickOnCreatePanel);
    // A grid click arriving while the pointer is on the slider (a drag across the grid).
    controller()->gotClickOnTrackPartContainer(cell(8));
    EXPECT_TRUE(cellEmpty(8));
    // Moves the pointer off the slider and runs a frame so the controller can notice. The same
    // call on cell 8 must then lay a part, which shows that the block was lifted and not that the
    // call is without effect.
    play("pointer 5 1075 move\nframes 1\n");
    EXPECT_TRUE(controller()->canClickOnCreatePanel);
    controller()->gotClickOnTrackPartContainer(cell(8));
    EXPECT_FALSE(cellEmpty(8));
}

TEST_F(BuilderEditing, WhileTheSettingsPanelIsOpenClicksOnTheGridDoNothing) {
    play(std::string("click ") + kCanvas + "ButtonSettings\nwait 0.5\n");
    auto* panel = findAny("PanelSettings")->getComponent<Ardent::RailKit::RkUIDragAndHide>();
    ASSERT_TRUE(panel->isOpen);
    // The part is selected by message, which an open panel does not cover, so it is the click on
    // the cell that must have no effect. The same script is repeated once the panel is closed and
    // then fills the cell.
    play(layOut({{2, "railStraightH"}}));
    EXPECT_TRUE(cellEmpty(2));
    play("click CanvasViewSettings/PanelSettings/Body/ButtonCloseSettings\nwait 0.5\n" +
         layOut({{2, "railStraightH"}}));
    EXPECT_FALSE(panel->isOpen);
    EXPECT_EQ(cellPart(2), "railStraightH");
}

} // namespace
