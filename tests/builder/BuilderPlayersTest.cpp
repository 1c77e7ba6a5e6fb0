// The two players of built-in layouts, on the test container (resources/TrackContainers): "Loop" (with
// a line for cell 133 and a lone switch in cell 100) and two layouts both named "Twin".
#include "BuilderFixture.h"

#include "builder/DemoGameController.h"
#include "builder/DemoGameControllerWithChoice.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/SplineWalker.h"
#include "storage/RkTracksContainerScriptable.h"

using namespace buildertest;
using Ardent::RailKit::DemoGameController;
using Ardent::RailKit::DemoGameControllerWithChoice;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::RkTracksContainerScriptable;

namespace {

// The path ends at the object that holds the list's items as direct children: one per built-in
// layout, or a single no-data item when the container is empty.
const char* kChoiceList = "CanvasTrackChoice/ScrollViewTrackChoice/Viewport/ContentCreatedassetDataRoot";

class Players : public BuilderTest {
  protected:
    // Walks every root and its descendants and keeps, in visiting order, the objects whose name
    // starts with the prefix; rfind with position 0 can only match at the start.
    static std::vector<GameObject*> named(const std::string& prefix) {
        std::vector<GameObject*> out;
        engine::Engine::get().forEachRoot([&](GameObject* r) {
            r->visit([&](GameObject* g) {
                if (g->name().rfind(prefix, 0) == 0) out.push_back(g);
            });
        });
        return out;
    }
    // Counts the panel's tiles by adding each comparison as 0 or 1. The prefix includes the
    // bracket, so "base(77)" counts while a base track place such as "base_77" would not. The
    // panel object must exist, because it is used without a check.
    static int cellCount() {
        int n = 0;
        for (GameObject* c : findAny("baseStationController")->transform().children())
            n += c->name().rfind("base(", 0) == 0;
        return n;
    }
};

// The container's order has to come through unchanged in the controller's list, in the texts shown
// and in the button names, with the repeated name kept as two separate items.
TEST_F(Players, TheChoiceListShowsEveryBuiltInLayoutWithItsPicture) {
    load("CreateGameUsingCreatedTrackAndChoice");
    auto* c = GameObject::findObjectOfType<DemoGameControllerWithChoice>();
    EXPECT_EQ(c->tracksList, (std::vector<std::string>{"Loop", "Twin", "Twin"}));
    GameObject* list = GameObject::find(kChoiceList);
    ASSERT_EQ(list->transform().childCount(), 3);
    std::vector<std::string> shown, buttons;
    for (GameObject* item : list->transform().children()) {
        shown.push_back(item->transform().find("TextAssetName")->getComponent<engine::Text>()->text);
        // Only children with a Button component count, so pictures and labels are passed over; an
        // item with two buttons would make this list longer than the texts and fail the
        // comparison.
        for (GameObject* ch : item->transform().children())
            if (ch->getComponent<engine::Button>()) buttons.push_back(ch->name());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Loop", "Twin", "Twin"}));
    EXPECT_EQ(buttons, shown) << "each play button carries its layout's name";
    auto* picture =
        list->transform().child(0)->transform().find("ImageTrackType")->getComponent<engine::RawImage>();
    ASSERT_TRUE(picture->texture);
    EXPECT_EQ(picture->texture->width(), 28);
    EXPECT_EQ(picture->texture->height(), 20);
    // Panel and game canvas stay hidden until a layout is chosen, yet the tiles already exist and
    // can be counted: 140 of them, ten rows of 14.
    EXPECT_FALSE(findAny("baseStationController")->activeSelf());
    EXPECT_FALSE(findAny("GameCanvas")->activeSelf());
    EXPECT_EQ(cellCount(), 140);
}

// The script clicks by name, and both items carry the same one. The list is Loop 0, Twin 1, Twin
// 2, so the expected index 2 is the last match and not the first.
TEST_F(Players, EitherButtonOfTwoLayoutsWithTheSameNamePlaysTheLaterOne) {
    load("CreateGameUsingCreatedTrackAndChoice");
    play("click Twin\nframes 3\n");
    auto* c = GameObject::findObjectOfType<DemoGameControllerWithChoice>();
    EXPECT_EQ(c->tracksDataContainer->activeTrackToPlay, 2);
    EXPECT_FALSE(findAny("CanvasTrackChoice")->activeSelf());
    EXPECT_TRUE(findAny("GameCanvas")->activeSelf());
    EXPECT_TRUE(findAny("baseStationController")->activeSelf());
    GameObject* loco = findAny("trainLocomotor_71");
    ASSERT_TRUE(loco);
    // A locomotive's name ends in the cell of its train part, here 71, which ties the vehicle to
    // the layout that was built; the part read from that cell below must agree.
    EXPECT_TRUE(loco->activeSelf());
    EXPECT_FALSE(findAny("trainLocomotor_43"));
    EXPECT_EQ(cellPart(71), "rail_train@0@E");
    // This player lifts every block out of the base track before levelling its paths.
    GameObject* block = findAny("railBlock_72");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->parent(), nullptr);
}

TEST_F(Players, WithAnEmptyContainerTheChoiceListShowsTheNoDataItem) {
    ASSERT_TRUE(engine::Engine::get().loadSceneNow("CreateGameUsingCreatedTrackAndChoice"));
    // The container is swapped after the scene is loaded but before the frame is run, so the list
    // is filled from the empty one. Swapped after that frame, it would come too late for the
    // items.
    GameObject::findObjectOfType<DemoGameControllerWithChoice>()->tracksDataContainer =
        std::make_shared<RkTracksContainerScriptable>();
    engine::Engine::get().frame(kFrame);
    GameObject* list = GameObject::find(kChoiceList);
    ASSERT_EQ(list->transform().childCount(), 1);
    EXPECT_EQ(list->transform().child(0)->name(), "CreatedAssetsItemNodata(Clone)");
}

TEST_F(Players, TheFixedPlayerBuildsItsLayoutAtOnceOnAPanelOf130Tiles) {
    // The capture has to exist before the scene loads, since the line it is asked for is logged
    // while the layout is set up.
    engine::LogCapture cap;
    load("CreateGameUsingCreatedTrack");
    EXPECT_EQ(cellCount(), 130);
    // With 130 tiles the indices run from 0 to 129, so 130 is the first one without a tile.
    EXPECT_FALSE(cell(130));
    play("frames 2\n");
    // Every block in one step; the line for cell 133 has no tile here and builds nothing.
    EXPECT_EQ(named("railBlock_").size(), 11u);
    EXPECT_FALSE(findAny("railBlock_133"));
    GameObject* loco = findAny("trainLocomotor_2");
    ASSERT_TRUE(loco);
    EXPECT_TRUE(loco->activeSelf());
    EXPECT_TRUE(cap.contains("-> playerVehicles[x].name : trainLocomotor_2"));
    // The scene hides the base track's own tiles.
    auto* tile = findAny("base_77")->transform().find("tile")->getComponent<engine::MeshRenderer>();
    EXPECT_FALSE(tile->enabled());
}

TEST_F(Players, RemoveTilesBasementHidesTheGroundTileOfEachBlock) {
    ASSERT_TRUE(engine::Engine::get().loadSceneNow("CreateGameUsingCreatedTrack"));
    // Set before the first frame is played, because the blocks are built in the frames that follow
    // and the flag has to be in place by then.
    GameObject::findObjectOfType<DemoGameController>()->removeTilesBasement = true;
    play("frames 3\n");
    GameObject* block = findAny("railBlock_1");
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->transform().find("_canRemove")->activeSelf());
    EXPECT_TRUE(block->transform().find("track")->activeSelf());
}

// The panel starts out shown, so the first click hides it and the second brings it back.
TEST_F(Players, IndicatorsMoveOnlyWhileTheStationPanelIsShown) {
    load("CreateGameUsingCreatedTrack");
    auto* c = GameObject::findObjectOfType<DemoGameController>();
    // A negative previousPos means that the train has not reported a cell yet. The emptiness check
    // comes first, as the vehicle data may not be filled in when the polling starts.
    ASSERT_TRUE(runUntil(
        [&] { return !c->playerVehiclesData.empty() && c->playerVehiclesData[0].previousPos >= 0; }, 20.0));
    play("click GameCanvas/ButtonStationPanel\n");
    EXPECT_FALSE(findAny("CameraStationPanel")->activeSelf());
    // Taken only after the panel is hidden. Twenty seconds of running must leave this value alone,
    // and once the panel is back any other value shows that reports count again.
    int stuck = c->playerVehiclesData[0].previousPos;
    run(20.0);
    EXPECT_EQ(c->playerVehiclesData[0].previousPos, stuck);
    play("click GameCanvas/ButtonStationPanel\n");
    ASSERT_TRUE(runUntil([&] { return c->playerVehiclesData[0].previousPos != stuck; }, 20.0));
}

TEST_F(Players, ClickingASwitchTileOnThePlayersPanelThrowsIt) {
    engine::LogCapture cap;
    load("CreateGameUsingCreatedTrack");
    play("frames 3\n");
    auto* c = GameObject::findObjectOfType<DemoGameController>();
    ASSERT_EQ(c->listOfRotateSwitchController.size(), 1u);
    RkRotateRailSwitch* sw = c->listOfRotateSwitchController[0].rkRotateRailSwitchScript.get();
    EXPECT_EQ(arrowDirection(100), (engine::Vec2{0, 1})) << "type 2 points up when set straight";
    play("click baseStationController/base(100)\n");
    EXPECT_EQ(sw->switchState, RkRotateRailSwitch::SwitchState::GoTurn);
    EXPECT_EQ(arrowDirection(100), (engine::Vec2{1, 0}));
    // Called directly with the state as an argument, so the arrow is turned back without a click
    // on the tile. What is checked afterwards is the log line and the arrow, not the switchState
    // of the switch.
    c->updateSwitchRotaion(findAny("railBlock_100"), RkRotateRailSwitch::SwitchState::GoAhead);
    EXPECT_TRUE(cap.contains("[][][][][][][][][][][][]][][][][][][]][][][][][][][] updateSwitchRotaion : "
                             "railBlock_100 : GoAhead"));
    EXPECT_EQ(arrowDirection(100), (engine::Vec2{0, 1}));
}

} // namespace
