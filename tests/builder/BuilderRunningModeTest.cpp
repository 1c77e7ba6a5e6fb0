// Running a built layout as a newcomer does: panels left open, points thrown under a train, a train at a
// buffer stop, the back key on every screen, and the message line saying what happened.
#include "BuilderFixture.h"

#include "builder/RkUIDragAndHide.h"
#include "engine/audio/Audio.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/RkTrainSoundController.h"
#include "rail/SplineWalker.h"

using namespace buildertest;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::RkTrainSoundController;
using Ardent::RailKit::RkUIDragAndHide;
using Ardent::RailKit::SplineWalker;
using SwitchState = RkRotateRailSwitch::SwitchState;

namespace {

// A train of two wagons heading south through the common end of the switch in cell 31 and on down its
// straight branch into the buffer stop of cell 45.
const std::vector<Part> kThroughPoints = {
    {3, "railEndN"}, {17, "rail_train@2@S"}, {31, "railSwich_0"}, {30, "railEndW"}, {45, "railEndS"}};

// Two trains heading east on one line between buffer stops: the first stops at the far one, the second
// stands held behind it.
const std::vector<Part> kTwoTrainsOneLine = {
    {15, "railEndW"},      {16, "rail_train@0@E"}, {17, "railStraightH"},
    {18, "railStraightH"}, {19, "railStraightH"},  {20, "rail_train@0@E"},
    {21, "railStraightH"}, {22, "railStraightH"},  {23, "railEndE"}};

// Every test starts in the editor with the scene freshly loaded and lays out its own pieces, so
// the helpers that look up trains and switches are useful only after the layout has been built.
class RunningMode : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
    }
    // Reads the text from the scene on each call instead of keeping a pointer, so it still works
    // after a save or the back key has reloaded the scene.
    std::string message() {
        return GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>()->text;
    }
    // Searches the controller's list by cell and gives null when no built switch stands there. The
    // tests that dereference the result directly rely on the layout having a switch in that cell.
    RkRotateRailSwitch* switchAt(int cellIndex) {
        for (auto& e : controller()->listOfRotateSwitchController)
            if (e.positionIdx == cellIndex) return e.rkRotateRailSwitchScript.get();
        return nullptr;
    }
    SplineWalker* loco(const std::string& name) { return findAny(name)->getComponent<SplineWalker>(); }
    static RkUIDragAndHide* panel(const std::string& name) {
        return findAny(name)->getComponent<RkUIDragAndHide>();
    }
    // The key is held for one frame and two more pass after its release, so that whatever the key
    // sets off, such as a change of scene, has happened before the caller looks.
    void pressKey(const std::string& key) {
        play("key down " + key + "\nframes 1\nkey up " + key + "\nframes 2\n");
    }
    std::string scene() { return engine::Engine::get().activeScene().name(); }
};

} // namespace

// An open settings panel blocks clicks on the station grid. If pressing Play closed the panel
// without lifting that block, the switch in cell 60 could no longer be thrown, so the test clicks
// it at the end.
TEST_F(RunningMode, ASettingsPanelLeftOpenAtPlayClosesAndSwitchClicksWork) {
    play(layOut({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}, {60, "railSwich_0"}}) + "click " +
         kCanvas + "ButtonSettings\nwait 0.5\n");
    ASSERT_TRUE(panel("PanelSettings")->isOpen);
    play(std::string("click ") + kCanvas + "ButtonCreateTrack\n");
    // The layout is built over several frames, and the panel is looked at only once the mode has
    // changed to Running, with half a second more for it to slide shut.
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    run(0.5);
    EXPECT_FALSE(panel("PanelSettings")->isOpen);
    play(std::string("click ") + kCanvas +
         "ButtonViewStationController\nclick baseStationController/base(60)\n");
    EXPECT_EQ(switchAt(60)->switchState, SwitchState::GoTurn) << "the grid's relays are on again";
}

// Three clicks on the same tile: one with the locomotive on the points, one with only wagons on
// them, and one with the block free. Only the last may change the state.
TEST_F(RunningMode, PointsUnderATrainAreRefusedWithAMessageAndThrownOnceItHasLeft) {
    buildAndRun(kThroughPoints);
    play(std::string("click ") + kCanvas + "ButtonViewStationController\n");
    GameObject* points = findAny("railBlock_31");
    ASSERT_TRUE(runUntil([&] { return controller()->playerVehiclesData[0].previousPos == 31; }, 30.0));
    play("click baseStationController/base(31)\n");
    EXPECT_EQ(switchAt(31)->switchState, SwitchState::GoAhead);
    EXPECT_EQ(message(), RkTrainGameController::kMsgPointsLocked);
    // The locomotive leaves the points first; its wagons still run over them.
    ASSERT_TRUE(runUntil([&] { return controller()->playerVehiclesData[0].previousPos == 45; }, 30.0));
    // Makes sure that the next click really tests the wagons. Were the block already free here, a
    // refusal would be wrong and the test would prove nothing.
    ASSERT_TRUE(SplineWalker::isBlockUnderTrain(points));
    play("click baseStationController/base(31)\n");
    EXPECT_EQ(switchAt(31)->switchState, SwitchState::GoAhead) << "the last wagon is still on them";
    // The points are freed by the whole train and not by the locomotive's report, so the wait asks
    // about the block itself.
    ASSERT_TRUE(runUntil([&] { return !SplineWalker::isBlockUnderTrain(points); }, 30.0));
    play("click baseStationController/base(31)\n");
    EXPECT_EQ(switchAt(31)->switchState, SwitchState::GoTurn);
}

TEST_F(RunningMode, ATrainAtTheBufferStopReversesOutWithTheButtonOrTheKey) {
    buildAndRun(kThroughPoints);
    SplineWalker* w = loco("trainLocomotor_17");
    // The reverse button needs a locomotive to act on, and the controller has one only some time
    // after the start, so the test waits for it.
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() != nullptr; }, 10.0));
    play(std::string("click ") + kCanvas + "ButtonReverse\n");
    EXPECT_EQ(message(), RkTrainGameController::kMsgStopToReverse) << "not while it runs";
    // Both conditions are needed: the locomotive reports cell 45 on entering it, while it is still
    // rolling towards the buffer stop.
    ASSERT_TRUE(runUntil(
        [&] { return controller()->playerVehiclesData[0].previousPos == 45 && w->speed == 0.0f; }, 40.0));
    run(1.0);
    EXPECT_EQ(message(), RkTrainGameController::kMsgEndOfLine) << "the way out is told where the line ends";
    const float stoppedZ = w->transform().position().z;
    play(std::string("click ") + kCanvas + "ButtonReverse\n");
    EXPECT_EQ(message(), RkTrainGameController::kMsgReversed);
    // The train stands at speed 0 after the stop, so turning it is not enough to move it; the
    // speed button has to set it going.
    play(std::string("click ") + kCanvas + "TrainSpeedUp\n");
    ASSERT_TRUE(runUntil([&] { return controller()->playerVehiclesData[0].previousPos == 17; }, 40.0))
        << "back north over the points";
    // z grows towards the north, so a larger value than at the southern buffer stop confirms the
    // direction of travel independently of the reported cell.
    EXPECT_GT(w->transform().position().z, stoppedZ);
    // At the far buffer stop the R key turns it round again.
    ASSERT_TRUE(runUntil(
        [&] { return controller()->playerVehiclesData[0].previousPos == 3 && w->speed == 0.0f; }, 40.0));
    run(1.0);
    pressKey("R");
    EXPECT_EQ(message(), RkTrainGameController::kMsgReversed);
}

TEST_F(RunningMode, ATrainHeldBehindAnotherTurnsRoundWithoutBeingSlowedFirst) {
    // Two trains heading east on one line: the first stops at the buffer stop, the second stands behind it.
    buildAndRun(kTwoTrainsOneLine);
    SplineWalker* behind = loco("trainLocomotor_16");
    SplineWalker* ahead = loco("trainLocomotor_20");
    // The distance between the two locomotives serves as the measure of movement: constant while
    // both stand, growing once the rear one runs back west and the front one stays at its stop.
    auto gap = [&] { return glm::length(behind->transform().position() - ahead->transform().position()); };
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() != nullptr; }, 10.0));
    // Changes the camera until the rear train is the followed one, whichever train came first. The
    // limit of two changes keeps a camera that never gets there from looping forever; the
    // assertion after it reports that case.
    for (int i = 0; i < 2 && controller()->followedLocomotive() != behind->gameObject(); ++i)
        play(std::string("click ") + kCanvas + "ButtonChangeCamera\n");
    ASSERT_EQ(controller()->followedLocomotive(), behind->gameObject());
    // Long enough for the front train to reach the far buffer stop and for the rear one to close
    // up and be held.
    run(65.0);
    const float held = gap();
    run(2.0);
    ASSERT_FLOAT_EQ(gap(), held) << "the second train stands behind the first";
    // This is what sets the case apart from a train at a buffer stop, whose speed is 0. A check
    // for standing still that looked at speed alone would refuse to turn this train.
    ASSERT_GT(behind->speed, 0.0f) << "held, its speed still set";
    play(std::string("click ") + kCanvas + "ButtonReverse\n");
    EXPECT_EQ(message(), RkTrainGameController::kMsgReversed);
    play(std::string("click ") + kCanvas + "TrainSpeedUp\n");
    run(3.0);
    EXPECT_GT(gap(), held + 5.0f) << "the turned train runs back the way it came";
}

// The marking must follow from the camera change itself. With both trains at rest no further
// report arrives that could recolour an indicator later, so the colours are read right after each
// click.
TEST_F(RunningMode, TheStationPanelMarksTheFollowedTrainAtOnceWhenBothStandStill) {
    buildAndRun(kTwoTrainsOneLine);
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() != nullptr; }, 10.0));
    // The first at its buffer stop, the second held behind it: neither reports a new block any more.
    run(65.0);
    auto isRed = [&](const std::string& loco) {
        // The entry is found by the locomotive's name, and its last reported cell picks the
        // indicator. Entries with a negative cell are skipped, because the cast to an unsigned
        // index would turn them into a huge number.
        for (const auto& d : controller()->playerVehiclesData)
            if (d.locomotorName == loco && d.previousPos >= 0) {
                const engine::Color c =
                    controller()
                        ->listOfTrainIndicatorOnStationPanel[static_cast<size_t>(d.previousPos)]
                        ->color;
                return c.r == 1.0f && c.g == 0.0f;
            }
        // ADD_FAILURE is used because the lambda returns a value, which rules out the fatal
        // assertions; the test is marked as failed and goes on with false.
        ADD_FAILURE() << loco << " has no indicator";
        return false;
    };
    // With two trains, three changes make each of them the followed one and come back round to the
    // first of them.
    for (int i = 0; i < 3; ++i) {
        play(std::string("click ") + kCanvas + "ButtonChangeCamera\n");
        GameObject* followed = controller()->followedLocomotive();
        ASSERT_TRUE(followed);
        // The test doesn't assume which train the camera starts on; it asks after each change and
        // expects exactly the followed one to be red.
        const bool firstFollowed = followed->name() == "trainLocomotor_20";
        EXPECT_EQ(isRed("trainLocomotor_20"), firstFollowed) << "after change " << i;
        EXPECT_EQ(isRed("trainLocomotor_16"), !firstFollowed) << "after change " << i;
    }
}

TEST_F(RunningMode, RunningShowsOnlyTheControlsThatWorkAndNoLingeringLoading) {
    buildAndRun({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}});
    // findAny also returns inactive objects, so a hidden control can be looked up, and
    // activeInHierarchy also counts one that is hidden through its parent.
    for (const char* name : {"ButtonCleanTrack", "ButtonUndo", "ButtonRedo", "ButtonSaveRailTrack",
                             "ButtonSavedTracks", "ButtonCreateTrack", "InputFieldTrackName"})
        EXPECT_FALSE(findAny(name)->activeInHierarchy()) << name;
    for (const char* name : {"ButtonReverse", "ButtonChangeCamera", "TrainSpeedUp", "TrainSpeedDown",
                             "ButtonViewStationController", "ButtonReload", "ButtonMainMenu"})
        EXPECT_TRUE(findAny(name)->activeInHierarchy()) << name;
    EXPECT_EQ(message(), "") << "the build has finished";
}

TEST_F(RunningMode, TheRunningSoundPlaysWithinASecondOfSpawn) {
    buildAndRun({{0, "railEndW"},
                 {1, "rail_train@0@E"},
                 {2, "railStraightH"},
                 {3, "railStraightH"},
                 {4, "railEndE"}});
    auto* sound = findAny("trainLocomotor_1")->getComponent<RkTrainSoundController>();
    // Guards both the component and its audio source, since the checks below dereference them.
    ASSERT_TRUE(sound && sound->_audioBackground);
    EXPECT_EQ(loco("trainLocomotor_1")->speed, 4.0f) << "at the default speed";
    EXPECT_TRUE(sound->_audioBackground->isPlaying());
}

// Checked in both directions, so that the closing doesn't depend on which panel was opened first;
// the waits give the panels time to slide.
TEST_F(RunningMode, OpeningOnePanelClosesTheOther) {
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\n");
    ASSERT_TRUE(panel("PanelCreatedTracks")->isOpen);
    play(std::string("click ") + kCanvas + "ButtonSettings\nwait 0.5\n");
    EXPECT_TRUE(panel("PanelSettings")->isOpen);
    EXPECT_FALSE(panel("PanelCreatedTracks")->isOpen);
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\n");
    EXPECT_FALSE(panel("PanelSettings")->isOpen);
}

TEST_F(RunningMode, ASavedLayoutSaysWhereItWentAfterTheReload) {
    play(layOut({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}}) +
         "type InputFieldTrackName Loop One\nclick " + kCanvas + "ButtonSaveRailTrack\nframes 3\n");
    // Shows that the scene has started over, so the message read next is the one carried across
    // the reload and not a leftover from before the save.
    EXPECT_TRUE(cellEmpty(1)) << "the grid starts empty again";
    EXPECT_EQ(message(), "Saved as Loop One \u2014 find it under My tracks");
}

// The steps build on each other: an open panel takes the key first, a running layout goes back to
// the editor, and only the editor with nothing open leaves for the main menu.
TEST_F(RunningMode, EscapeGoesBackOneStepOnEveryScreen) {
    // A panel first.
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\n");
    pressKey("Escape");
    EXPECT_FALSE(panel("PanelCreatedTracks")->isOpen);
    EXPECT_EQ(scene(), "createTrackScenePlayMode");
    run(0.5); // it slides away
    // Running: back to the editor with the same layout.
    buildAndRun({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}});
    pressKey("Escape");
    EXPECT_EQ(scene(), "createTrackScenePlayMode");
    // The editor and the running game share one scene, so the scene's name can't tell them apart;
    // the mode and the pieces still on the grid can.
    EXPECT_EQ(controller()->railGameMode, RkTrainGameController::RailGameMode::Setting);
    EXPECT_EQ(cellPart(1), "rail_train@0@E");
    EXPECT_FALSE(cellEmpty(2));
    // The editor: to the main menu.
    pressKey("Escape");
    EXPECT_EQ(scene(), "MainMenu");
    // The players of built-in layouts: to the main menu.
    for (const char* player : {"CreateGameUsingCreatedTrack", "CreateGameUsingCreatedTrackAndChoice"}) {
        load(player);
        run(0.5);
        pressKey("Escape");
        EXPECT_EQ(scene(), "MainMenu") << player;
    }
}

// Pressing and letting go on one cell clears it, while letting go on another moves the piece. The
// same press starts both, so the two are tested together.
TEST_F(RunningMode, APlacedPieceDraggedToAnotherCellMovesThereAndAClickStillClears) {
    play(layOut({{5, "railCurveNE"}, {9, "railStraightH"}}) +
         "drag baseStationController/base(5) baseStationController/base(7)\nframes 2\n");
    EXPECT_TRUE(cellEmpty(5));
    EXPECT_EQ(cellPart(7), "railCurveNE");
    EXPECT_FALSE(cellEmpty(7));
    play("click baseStationController/base(9)\nframes 2\n");
    EXPECT_TRUE(cellEmpty(9)) << "pressed and let go on the same cell: cleared";
    // Looked at again after the later click, so a piece that came back to the cell it was dragged
    // from would be noticed.
    EXPECT_TRUE(cellEmpty(5));
}
