// Playing a layout in the builder: the presence check, building the 3D layout from the grid, the
// vehicles, the follow camera, the speed buttons, the station panel's indicators and switch arrows.
#include "BuilderFixture.h"

#include "builder/RkUIDragAndHide.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "rail/RkRotateRailSwitch.h"
#include "rail/RkTrainSoundController.h"
#include "rail/SmoothFollow.h"
#include "rail/SplineWalker.h"

using namespace buildertest;
using Ardent::RailKit::RkRotateRailSwitch;
using Ardent::RailKit::SmoothFollow;
using Ardent::RailKit::SplineWalker;
using SwitchState = RkRotateRailSwitch::SwitchState;

namespace {

// A loop of ten cells in the north-west corner, the train (one wagon) in cell 2 heading east.
const std::vector<Part> kLoop = {{0, "railCurveSE"},  {1, "railStraightH"},  {2, "rail_train@1@E"},
                                 {3, "railCurveSW"},  {14, "railStraightV"}, {17, "railStraightV"},
                                 {28, "railCurveNE"}, {29, "railStraightH"}, {30, "railStraightH"},
                                 {31, "railCurveNW"}};

// Directions on the station panel with y pointing up, so up is north and right is east. They are
// compared exactly with the arrow's direction.
const engine::Vec2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

class BuilderRunning : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
    }
    // Inactive objects are found too, which the tests need for wagons that are built but not yet
    // activated. The order of the result is the order of the walk, and some tests read it as the
    // order of the wagons in a train.
    static std::vector<GameObject*> named(const std::string& prefix) {
        std::vector<GameObject*> out;
        engine::Engine::get().forEachRoot([&](GameObject* r) {
            r->visit([&](GameObject* g) {
                if (g->name().rfind(prefix, 0) == 0) out.push_back(g);
            });
        });
        return out;
    }
    // Gives null both when no object has the name and when the object has no walker, so a caller
    // that uses the result directly must know that the vehicle exists.
    static SplineWalker* walker(const std::string& name) {
        GameObject* g = findAny(name);
        return g ? g->getComponent<SplineWalker>() : nullptr;
    }
    SmoothFollow* follow() { return controller()->smoothFollowOnCamera.get(); }
    std::string message() {
        return GameObject::find("TextMessageOnGameSettings")->getComponent<engine::Text>()->text;
    }
    void click(const std::string& what) { play("click " + what + "\n"); }
    // The button toggles, so this shows the panel only when it is hidden; a second call takes it
    // away again.
    void showStationPanel() { click(std::string(kCanvas) + "ButtonViewStationController"); }
    // The list is filled when the layout is built, so before that, or for a cell without a switch,
    // the result is null.
    RkRotateRailSwitch* switchAt(int cellIndex) {
        for (auto& e : controller()->listOfRotateSwitchController)
            if (e.positionIdx == cellIndex) return e.rkRotateRailSwitchScript.get();
        return nullptr;
    }
};

// Rails and road without a vehicle don't count as something to play. The refusal must leave no
// trace: no blocks, the mode unchanged, the buttons usable and the grid still open for editing.
TEST_F(BuilderRunning, WithoutATrainOrACarPlayShowsTheMessageBuildsNothingAndEditingGoesOn) {
    play(layOut({{0, "roadStraightH"}, {1, "railStraightH"}}) + "click " + kCanvas +
         "ButtonCreateTrack\nframes 30\n");
    EXPECT_EQ(message(), RkTrainGameController::kMsgNothingToPlay);
    EXPECT_TRUE(named("railBlock_").empty());
    EXPECT_EQ(controller()->railGameMode, RkTrainGameController::RailGameMode::Setting);
    // Save and play stay usable, so the layout can still be finished and kept.
    EXPECT_TRUE(GameObject::find("ButtonSaveRailTrack")->getComponent<engine::Button>()->interactable);
    EXPECT_TRUE(GameObject::find("ButtonCreateTrack")->getComponent<engine::Button>()->interactable);
    // The message goes away by itself; six seconds are enough for that, without any further click.
    run(6.0);
    EXPECT_EQ(message(), "");
    play(layOut({{2, "rail_train@0@E"}}));
    EXPECT_EQ(cellPart(2), "rail_train@0@E");
}

// The count of blocks is compared between polls. It may grow by one or stay as it is, so building
// two cells in one step fails even though the final three blocks would look the same.
TEST_F(BuilderRunning, BlocksAreBuiltOneCellPerFrameUnderTheirBaseTrackPlace) {
    play(layOut({{0, "railEndW"}, {1, "rail_train@0@E"}, {17, "railEndE"}}) + "click " + kCanvas +
         "ButtonCreateTrack\n");
    size_t last = 0;
    bool done = runUntil(
        [&] {
            size_t now = named("railBlock_").size();
            // A non-fatal check, because the lambda has to return a bool; the polling goes on and
            // reports every jump.
            EXPECT_LE(now, last + 1) << "more than one block in a frame";
            last = now;
            return now == 3;
        },
        10.0);
    ASSERT_TRUE(done);
    GameObject* b17 = findAny("railBlock_17");
    ASSERT_TRUE(b17);
    EXPECT_EQ(b17->parent()->name(), "base_17");
    // A zero local position means that the block sits exactly at its parent place, wherever that
    // place is in the world.
    EXPECT_EQ(b17->transform().localPosition(), Vec3(0.0f));
    // The tiles fade whether or not they hold a piece: 0 and 17 are used by this layout, 5 and 139
    // are empty.
    for (int i : {0, 5, 17, 139})
        EXPECT_FLOAT_EQ(cell(i)->getComponent<engine::SpriteRenderer>()->color.a, 0.5f) << i;
}

TEST_F(BuilderRunning, ATrainPartWithTwoWagonsInCellFiveGetsItsLocomotiveAndWagonsActivatedWagonsFirst) {
    play(layOut({{4, "railEndW"}, {5, "rail_train@2@E"}, {6, "railStraightH"}, {7, "railEndE"}}) + "click " +
         kCanvas + "ButtonCreateTrack\n");
    // Waits for all four blocks but not for the Running mode, so the vehicles are seen in the
    // short time when they exist and are still inactive.
    ASSERT_TRUE(runUntil(
        [&] { return findAny("trainLocomotor_5") != nullptr && named("railBlock_").size() == 4; }, 10.0));
    GameObject* loco = findAny("trainLocomotor_5");
    auto wagons = named("trainVagon(Clone)");
    ASSERT_EQ(wagons.size(), 2u);
    EXPECT_FALSE(loco->activeSelf());
    for (GameObject* w : wagons) {
        EXPECT_FALSE(w->activeSelf());
        // The link from wagon to locomotive is already set before either of them is activated.
        EXPECT_EQ(w->getComponent<SplineWalker>()->theLocomotor.get(), loco);
    }
    // Only the second of the two wagons is the last one.
    EXPECT_FALSE(wagons[0]->getComponent<SplineWalker>()->isLastVagon);
    EXPECT_TRUE(wagons[1]->getComponent<SplineWalker>()->isLastVagon);
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 5.0));
    EXPECT_TRUE(loco->activeSelf());
    // The locomotive claims only wagons that were already active when it started.
    EXPECT_EQ(loco->getComponent<SplineWalker>()->allLocomotorVagonsList.size(), 2u);
    // GameObject::find passes over inactive objects, so a null result means that the editing
    // control is hidden, not that it was destroyed.
    EXPECT_FALSE(GameObject::find("PanelTrackPartChoice"));
    EXPECT_FALSE(GameObject::find("InputFieldTrackName"));
    EXPECT_FALSE(GameObject::find("ScrollViewCreatedDataView"));
}

// The looks depend on the order in which the trains are built and not on their cells or lengths:
// of the trains in cells 5, 47 and 89, only the second is a goods train.
TEST_F(BuilderRunning,
       EverySecondTrainBuiltIsAGoodsTrainADieselWithBoxTankAndOpenWagonsTheOthersKeepCoaches) {
    // Three trains on three short lines, built in cell order: coaches, goods, coaches.
    buildAndRun({{4, "railEndW"},
                 {5, "rail_train@3@E"},
                 {6, "railEndE"},
                 {46, "railEndW"},
                 {47, "rail_train@3@E"},
                 {48, "railEndE"},
                 {88, "railEndW"},
                 {89, "rail_train@2@E"},
                 {90, "railEndE"}});
    struct Train {
        std::string loco, engine;
        std::vector<std::string> wagons;
    };
    // The goods wagons take their looks in turn from the front, box, tank, open, and each row
    // lists its wagons in that order.
    const std::vector<Train> expected = {
        {"trainLocomotor_5", "body", {"body", "body", "body"}},
        {"trainLocomotor_47", "bodyGoods", {"bodyBox", "bodyTank", "bodyOpen"}},
        {"trainLocomotor_89", "body", {"body", "body"}},
    };
    const auto wagons = named("trainVagon(Clone)");
    for (const auto& [locoName, engineLook, looks] : expected) {
        GameObject* loco = findAny(locoName);
        ASSERT_TRUE(loco) << locoName;
        // Every locomotive carries both bodies and shows one, so both must be found and exactly
        // the expected one active.
        for (const char* name : {"body", "bodyGoods"}) {
            GameObject* engineBody = loco->transform().find(name);
            ASSERT_TRUE(engineBody) << name;
            EXPECT_EQ(engineBody->activeInHierarchy(), engineLook == name) << locoName << " " << name;
        }
        std::vector<std::string> shown;
        for (GameObject* w : wagons) {
            // The list holds the wagons of all three trains, so those that belong to another
            // locomotive are skipped; what remains keeps the order along the train.
            if (w->getComponent<SplineWalker>()->theLocomotor.get() != loco) continue;
            // Stays empty if no body is active, and the comparison with the expected looks then
            // fails instead of passing over the wagon.
            std::string look;
            for (const char* name : {"body", "bodyBox", "bodyTank", "bodyOpen"}) {
                GameObject* body = w->transform().find(name);
                ASSERT_TRUE(body) << name;
                // Exactly one look shows, and it carries its model's meshes.
                if (body->activeInHierarchy()) {
                    EXPECT_EQ(look, "") << locoName << " shows two looks";
                    look = name;
                    EXPECT_FALSE(body->getComponentsInChildren<engine::MeshRenderer>().empty()) << name;
                }
            }
            shown.push_back(look);
        }
        // Compares number and order at once: a wagon too few for the locomotive of cell 47 fails
        // just as a tank wagon in front of the box wagon does.
        EXPECT_EQ(shown, looks) << locoName;
    }
}

TEST_F(BuilderRunning, ACarAloneIsFollowedWithTheCarSettingsWithoutCameraButtonOrPanelToggle) {
    buildAndRun({{30, "road_carH"}, {31, "roadStraightH"}});
    auto cars = named("roadCar(Clone)");
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_TRUE(cars[0]->activeSelf());
    ASSERT_TRUE(follow());
    EXPECT_EQ(follow()->target.get(), cars[0]);
    // The car is followed more closely and from lower down than a train, for which the distance is
    // 40 and the height 15.
    EXPECT_EQ(follow()->distance, 8.0f);
    EXPECT_EQ(follow()->height, 2.0f);
    EXPECT_EQ(follow()->rotationDamping, 3.0f);
    EXPECT_EQ(follow()->heightDamping, 3.0f);
    EXPECT_FALSE(GameObject::find("ButtonChangeCamera"));
    EXPECT_TRUE(controller()->playerVehicles.empty()) << "the trains' set-up does not run for a car alone";
    EXPECT_FALSE(GameObject::find("CameraGrid"));
    // The station panel and the list of saved tracks must both stay as they were, so the
    // animator's state is read as well as the grid camera above.
    auto* anim = findAny("PanelCreatedTracks")->getComponent<engine::Animator>();
    EXPECT_EQ(anim->currentStateName(), "closed") << "no panel was toggled";
}

TEST_F(BuilderRunning, TwoCarPartsInALoadedLayoutActivateOnlyTheCarOfTheHigherCell) {
    // The layout is written as a file before the scene is loaded, so that it appears in the list
    // of saved tracks and can be clicked there.
    writeLayout("RailAndRoad_cars", {"base(30)#road_carH", "base(31)#roadStraightH", "base(60)#road_carH"});
    load("createTrackScenePlayMode");
    play(std::string("click ") + kCanvas +
         "ButtonSavedTracks\nwait 0.5\nclick RailAndRoad_cars\nframes 2\nclick " + kCanvas +
         "ButtonCreateTrack\n");
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    auto cars = named("roadCar(Clone)");
    // Both cars are built; the rule about the higher cell decides only which of them is activated.
    ASSERT_EQ(cars.size(), 2u);
    int active = 0;
    for (GameObject* c : cars)
        if (c->activeSelf()) {
            ++active;
            EXPECT_GT(c->transform().position().z, -10.0f * 40) << "the car of cell 60";
            // Cell 60 is in row 4 and cell 30 in row 2, with 14 cells to a row, and z falls
            // towards the south. The car of cell 30 would not lie below the z of its own block, so
            // this bound tells the two apart.
            EXPECT_LT(c->transform().position().z, findAny("railBlock_30")->transform().position().z);
        }
    EXPECT_EQ(active, 1);
}

TEST_F(BuilderRunning, ASavedLoopReloadedAndPlayedReportsItsLocomotiveOnEveryTileItPasses) {
    play(layOut(kLoop) + "type " + kCanvas + "InputFieldTrackName yard\nclick " + kCanvas +
         "ButtonSaveRailTrack\nframes 3\n");
    std::vector<std::string> lines = readLines("RailAndRoad_yard");
    // One line for each piece and none for empty cells, so a line's index is the piece's place in
    // cell order: index 4 is cell 14, the fifth piece of the loop.
    ASSERT_EQ(lines.size(), kLoop.size());
    EXPECT_EQ(lines[2], "base(2)#rail_train@1@E");
    EXPECT_EQ(lines[4], "base(14)#railStraightV");
    // After the restart the grid is empty and the layout is in the list: load and play it.
    EXPECT_TRUE(cellEmpty(2));
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\nclick RailAndRoad_yard\nframes 2\n");
    EXPECT_EQ(cellPart(2), "rail_train@1@E");
    play(std::string("click ") + kCanvas + "ButtonCreateTrack\n");
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    // Running only says that the build is over. The active locomotive is set later, so the test
    // waits for it before reading indicators or pressing the speed buttons.
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() != nullptr; }, 10.0));
    EXPECT_EQ(controller()->currentActiveLocomotor->name(), "trainLocomotor_2");
    std::vector<int> visited{litIndicator()};
    // Ten presses of the speed button take it from 4 to 54.
    std::string faster;
    // Each press adds 5, and 4 + 10 * 5 = 54, which makes the lap short enough for the time
    // allowed below.
    for (int i = 0; i < 10; ++i)
        faster += "click GameController/CanvasBuilder/TrainSpeedUp\n";
    play(faster);
    EXPECT_FLOAT_EQ(walker("trainLocomotor_2")->speed, 54.0f);
    bool lapDone = runUntil(
        [&] {
            int lit = litIndicator();
            EXPECT_NE(lit, -2) << "one locomotive lights one tile";
            // A tile is noted only when it differs from the last one, since the polling sees the
            // same tile many times; moments with no tile lit are passed over.
            if (lit >= 0 && (visited.empty() || visited.back() != lit)) visited.push_back(lit);
            // Ten cells make one lap, and the eleventh entry is the first cell seen again, which
            // shows that the loop closes.
            return visited.size() >= 11;
        },
        40.0);
    ASSERT_TRUE(lapDone) << ::testing::PrintToString(visited);
    // The locomotive stands near the east end of cell 2, so its first report is already for cell 3.
    EXPECT_EQ(visited, (std::vector<int>{3, 17, 31, 30, 29, 28, 14, 0, 1, 2, 3}));
    auto* ind = controller()->listOfTrainIndicatorOnStationPanel[2].get();
    EXPECT_EQ(ind->color, (engine::Color{1, 0, 0, 1})) << "the driven train's tile is red";
    EXPECT_EQ(ind->sprite->name, "trainIndicatorFollowed") << "and shaped apart from the others";
}

TEST_F(BuilderRunning, SpeedButtonsStepByFiveUpToTheTopAndDriveTheRunningSound) {
    buildAndRun(kLoop);
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() != nullptr; }, 10.0));
    SplineWalker* w = walker("trainLocomotor_2");
    auto* sound = findAny("trainLocomotor_2")->getComponent<Ardent::RailKit::RkTrainSoundController>();
    ASSERT_TRUE(sound->_audioBackground) << "the running sound comes from the trainBackgroundSound template";
    auto playing = [&] { return sound->_audioBackground->isPlaying(); };
    const std::string down = "click GameController/CanvasBuilder/TrainSpeedDown\n";
    const std::string up = "click GameController/CanvasBuilder/TrainSpeedUp\n";
    struct Case {
        float from;
        std::string press;
        float to;
        int sound; // 1 playing, 0 stopped, -1 not checked
    };
    // From below 55 a press adds the full 5, so 54 goes to 59, while 55 and 59 stay as they are.
    // Slowing down stops at 0, so 4 doesn't become -1. The sound stays off on the step from 0 to 5
    // and starts with the next one, from 5 to 10.
    const Case cases[] = {
        {4, down, 0, 0}, {0, down, 0, 0}, {0, up, 5, 0},   {5, up, 10, 1},
        {55, up, 55, 1}, {54, up, 59, 1}, {59, up, 59, 1}, {5, down, 0, 0},
    };
    for (const Case& c : cases) {
        // The speed is set past the buttons, which leaves the sound as the case before left it.
        // The order of the cases therefore matters: 5 to 10 starts from silence, and 55 inherits a
        // sound that is already playing.
        w->speed = c.from;
        play(c.press);
        EXPECT_FLOAT_EQ(w->speed, c.to) << "from " << c.from << " " << c.press;
        if (c.sound >= 0) {
            EXPECT_EQ(playing(), c.sound == 1) << "from " << c.from << " " << c.press;
        }
    }
}

// The camera's target and the locomotive that the speed buttons drive are two separate things.
// They change together for trains, but when the camera moves on to the car, the buttons keep the
// last train.
TEST_F(BuilderRunning, ChangeCameraCyclesTwoLocomotivesAndTheCarWhileTheSpeedButtonsKeepTheLastLocomotive) {
    buildAndRun({{0, "railEndW"},
                 {1, "rail_train@0@E"},
                 {2, "railStraightH"},
                 {3, "railEndE"},
                 {42, "railEndW"},
                 {43, "rail_train@0@E"},
                 {44, "railStraightH"},
                 {45, "railEndE"},
                 {84, "road_carH"},
                 {85, "roadStraightH"}});
    auto& v = controller()->playerVehicles;
    ASSERT_EQ(v.size(), 3u);
    // Locomotives come first, in cell order, and the car last, which is also the order the camera
    // goes through them.
    EXPECT_EQ(v[0]->name(), "trainLocomotor_1");
    EXPECT_EQ(v[1]->name(), "trainLocomotor_43");
    EXPECT_EQ(v[2]->name(), "roadCar(Clone)");
    EXPECT_EQ(follow()->target.get(), v[0].get());
    // The index is text, taken from the cell at the end of the locomotive's name.
    EXPECT_EQ(controller()->currentCameraIsOnTrainIdx, "1");
    const std::string camera = std::string("click ") + kCanvas + "ButtonChangeCamera\n";
    play(camera);
    EXPECT_EQ(follow()->target.get(), v[1].get());
    EXPECT_EQ(follow()->distance, 40.0f);
    EXPECT_EQ(follow()->height, 15.0f);
    EXPECT_EQ(controller()->currentCameraIsOnTrainIdx, "43");
    // The active locomotive doesn't change with the click itself, so the test waits until it is
    // the second train before moving the camera on to the car.
    ASSERT_TRUE(runUntil([&] { return controller()->currentActiveLocomotor.get() == v[1].get(); }, 10.0));
    play(camera);
    EXPECT_EQ(follow()->target.get(), v[2].get());
    EXPECT_EQ(follow()->distance, 8.0f);
    EXPECT_EQ(controller()->currentCameraIsOnTrainIdx, "43") << "following the car keeps the train index";
    float before = walker("trainLocomotor_43")->speed;
    play(std::string("click ") + kCanvas + "TrainSpeedUp\n");
    // Five more than before, measured on the train of cell 43, although the camera is following
    // the car.
    EXPECT_FLOAT_EQ(walker("trainLocomotor_43")->speed, before + 5.0f);
    int tile = controller()->playerVehiclesData[1].previousPos;
    ASSERT_GE(tile, 0);
    // The train that the buttons drive keeps its red tile while the car is being followed.
    EXPECT_EQ(controller()->listOfTrainIndicatorOnStationPanel[static_cast<size_t>(tile)]->color,
              (engine::Color{1, 0, 0, 1}));
    // After the last vehicle the camera starts again with the first.
    play(camera);
    EXPECT_EQ(follow()->target.get(), v[0].get());
}

TEST_F(BuilderRunning, TheStationPanelButtonLaysTheGridOverTheRunningViewAndTakesItAway) {
    buildAndRun(kLoop);
    GameObject* grid = findAny("CameraGrid");
    EXPECT_FALSE(grid->activeSelf());
    showStationPanel();
    EXPECT_TRUE(grid->activeSelf());
    // The grid camera clears nothing before it draws, so the running view stays visible behind the
    // tiles; any other setting would wipe out at least part of what was drawn before.
    EXPECT_EQ(grid->getComponent<engine::Camera>()->clearFlags, engine::CameraClearFlags::Nothing);
    showStationPanel();
    EXPECT_FALSE(grid->activeSelf());
}

TEST_F(BuilderRunning, ClickingASwitchTileThrowsItAndTurnsTheArrowByTheTable) {
    // One switch of each type beside a train (so that the layout plays).
    buildAndRun({{0, "railEndW"},
                 {1, "rail_train@0@E"},
                 {2, "railEndE"},
                 {60, "railSwich_0"},
                 {62, "railSwich_1"},
                 {64, "railSwich_2"},
                 {66, "railSwich_3"}});
    struct Row {
        int cell;
        engine::Vec2 ahead, turn;
    };
    // Each type is the one before it turned a quarter clockwise, so the turn direction of one type
    // is the straight direction of the next: type 0 turns left, and type 1 points left when
    // straight.
    const Row table[] = {{60, kDown, kLeft}, {62, kLeft, kUp}, {64, kUp, kRight}, {66, kRight, kDown}};
    showStationPanel();
    for (const Row& r : table) {
        ASSERT_TRUE(switchAt(r.cell)) << r.cell;
        EXPECT_TRUE(cell(r.cell)
                        ->transform()
                        .find("New Sprite (1)")
                        ->getComponent<engine::SpriteRenderer>()
                        ->enabled());
        EXPECT_EQ(arrowDirection(r.cell), r.ahead) << "built, cell " << r.cell;
        click("baseStationController/base(" + std::to_string(r.cell) + ")");
        EXPECT_EQ(switchAt(r.cell)->switchState, SwitchState::GoTurn) << r.cell;
        EXPECT_EQ(arrowDirection(r.cell), r.turn) << "thrown, cell " << r.cell;
        // The second click must bring back both the state and the arrow, which shows that a click
        // toggles and doesn't just set the turn.
        click("baseStationController/base(" + std::to_string(r.cell) + ")");
        EXPECT_EQ(switchAt(r.cell)->switchState, SwitchState::GoAhead) << r.cell;
        EXPECT_EQ(arrowDirection(r.cell), r.ahead) << "thrown back, cell " << r.cell;
    }
}

// Switch type 0 in cell 31: its branches meet at the north edge; the straight one leaves south, the
// turn west.
TEST_F(BuilderRunning, ALocomotiveEnteringTheFreeEndOfTheTurnThrowsTheSwitchAndTurnsTheArrow) {
    // The train runs east from cell 30 and so enters cell 31 by its west edge, the end of the
    // turn. Nobody clicks: the train itself has to move the points, and it leaves north into cell
    // 17.
    buildAndRun({{29, "railEndW"}, {30, "rail_train@0@E"}, {31, "railSwich_0"}, {17, "railEndN"}});
    EXPECT_EQ(arrowDirection(31), kDown);
    ASSERT_TRUE(runUntil([&] { return switchAt(31)->switchState == SwitchState::GoTurn; }, 30.0));
    // Leaves a moment for the arrow to catch up with the changed state.
    run(0.1);
    EXPECT_EQ(arrowDirection(31), kLeft);
}

TEST_F(BuilderRunning, ALocomotiveEnteringTheFreeEndOfTheStraightSetsItBackAndTurnsTheArrow) {
    buildAndRun({{59, "railEndS"}, {45, "rail_train@0@N"}, {31, "railSwich_0"}, {17, "railEndN"}});
    showStationPanel();
    // The switch starts out straight, so it is thrown by hand first; otherwise GoAhead would hold
    // from the beginning and the train would have nothing to set back.
    click("baseStationController/base(31)");
    ASSERT_EQ(switchAt(31)->switchState, SwitchState::GoTurn);
    EXPECT_EQ(arrowDirection(31), kLeft);
    ASSERT_TRUE(runUntil([&] { return switchAt(31)->switchState == SwitchState::GoAhead; }, 30.0));
    run(0.1);
    EXPECT_EQ(arrowDirection(31), kDown);
}

// Entering from cell 17 in the north, the train meets the end where both branches join. From there
// the points decide the way, so the train obeys them instead of moving them.
TEST_F(BuilderRunning, ALocomotiveEnteringTheCommonEndFollowsThePointsAndChangesNoArrow) {
    buildAndRun(
        {{3, "railEndN"}, {17, "rail_train@0@S"}, {31, "railSwich_0"}, {30, "railEndW"}, {45, "railEndS"}});
    showStationPanel();
    click("baseStationController/base(31)");
    ASSERT_EQ(switchAt(31)->switchState, SwitchState::GoTurn);
    // The train takes the turn the points show and runs west into cell 30.
    ASSERT_TRUE(runUntil([&] { return controller()->playerVehiclesData[0].previousPos == 30; }, 40.0));
    EXPECT_EQ(switchAt(31)->switchState, SwitchState::GoTurn);
    EXPECT_EQ(arrowDirection(31), kLeft);
}

// The same click is made with the panel open and again after closing it. The second one has to
// work, which shows that the first was held back by the panel and not lost for some other reason.
TEST_F(BuilderRunning, WhileTheSettingsPanelIsOpenClicksOnTheStationPanelThrowNothing) {
    buildAndRun({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}, {60, "railSwich_0"}});
    showStationPanel();
    play(std::string("click ") + kCanvas +
         "ButtonSettings\nwait 0.5\nclick baseStationController/base(60)\n");
    EXPECT_EQ(switchAt(60)->switchState, SwitchState::GoAhead);
    EXPECT_EQ(arrowDirection(60), kDown);
    play("click CanvasViewSettings/PanelSettings/Body/ButtonCloseSettings\nwait 0.5\nclick "
         "baseStationController/base(60)\n");
    EXPECT_EQ(switchAt(60)->switchState, SwitchState::GoTurn);
}

// The bodies of two vehicles seen from above: boxes about their centres, turned with them.
bool bodiesOverlap(GameObject* a, GameObject* b) {
    // Centre, forward and right direction on the ground plane, with half the width in half.x and
    // half the length in half.y.
    struct Body {
        engine::Vec2 c, f, r, half;
    };
    auto body = [](GameObject* g) {
        auto* box = g->getComponent<engine::BoxCollider>();
        Vec3 s = box->size() * g->transform().lossyScale() * 0.5f;
        Vec3 f = g->transform().forward();
        // The height is dropped and the rest brought back to length 1, so a slight slope doesn't
        // shorten the projections.
        engine::Vec2 f2 = glm::normalize(engine::Vec2(f.x, f.z));
        Vec3 p = g->transform().position();
        // Right is forward turned by a quarter: forward (0, 1) gives (1, 0).
        return Body{{p.x, p.z}, f2, {f2.y, -f2.x}, {s.x, s.z}};
    };
    const Body x = body(a), y = body(b);
    for (engine::Vec2 axis : {x.f, x.r, y.f, y.r}) {
        // How far a box extends from its centre along the axis: its half length and half width,
        // each weighted by how closely that side follows the axis.
        auto reach = [&](const Body& k) {
            return k.half.y * std::abs(glm::dot(k.f, axis)) + k.half.x * std::abs(glm::dot(k.r, axis));
        };
        // Two boxes in line with half lengths of 5 and centres 11 apart are separate, as 11 > 10.
        // At exactly 10 they touch, and that counts as overlapping.
        if (std::abs(glm::dot(y.c - x.c, axis)) > reach(x) + reach(y)) return false;
    }
    return true;
}

TEST_F(BuilderRunning, ATrainOfThreeWagonsAtTopSpeedRoundTheLoopNeverRunsIntoItself) {
    // Works on a copy, because the loop is shared by several tests and has a train with one wagon
    // only.
    std::vector<Part> loop = kLoop;
    for (Part& p : loop)
        if (p.cell == 2) p.name = "rail_train@3@E";
    buildAndRun(loop);
    std::vector<GameObject*> train{findAny("trainLocomotor_2")};
    for (GameObject* w : named("trainVagon(Clone)"))
        train.push_back(w);
    ASSERT_EQ(train.size(), 4u);
    walker("trainLocomotor_2")->speed = 55.0f;
    const double start = engine::Engine::get().time();
    int laps = 0;
    int lastCell = -1;
    // Measured in the engine's own time, which advances with the frames that are run, and not by
    // the clock of the machine.
    while (engine::Engine::get().time() - start < 20.0) {
        // At 55 units a second a step of 0.02 s moves the train 1.1 units, so the bodies are
        // compared at short intervals along the whole loop.
        run(1.0 / 50.0);
        // Compares each pair once, six for four vehicles, and includes coupled neighbours as well
        // as the locomotive and the last wagon, which come close when the train bends round the
        // loop.
        for (size_t i = 0; i < train.size(); ++i)
            for (size_t k = i + 1; k < train.size(); ++k)
                ASSERT_FALSE(bodiesOverlap(train[i], train[k]))
                    << train[i]->name() << " and " << train[k]->name() << " at "
                    << engine::Engine::get().time() - start << " s";
        const int at = controller()->playerVehiclesData[0].previousPos;
        // Counts a lap when the report changes to cell 2, not each time it is read there; the same
        // cell is seen in many steps in a row.
        if (at == 2 && lastCell != 2) ++laps;
        lastCell = at;
    }
    EXPECT_GE(laps, 3) << "round the curves more than once";
}

// The second press comes twice, once while the blocks are still being built and once when the
// layout is running, and neither may start another build.
TEST_F(BuilderRunning, ASecondPlayPressBuildsNothingMore) {
    play(layOut({{0, "railEndW"}, {1, "rail_train@0@E"}, {2, "railEndE"}}) + "click " + kCanvas +
         "ButtonCreateTrack\n");
    GameObject* playButton = findAny("ButtonCreateTrack");
    EXPECT_FALSE(playButton->activeInHierarchy()) << "hidden once the build starts";
    // The handler is called directly because the hidden button can't be clicked by the script any
    // more.
    controller()->gotButtonClick(playButton); // a press that arrives all the same
    ASSERT_TRUE(runUntil(
        [&] { return controller()->railGameMode == RkTrainGameController::RailGameMode::Running; }, 10.0));
    controller()->gotButtonClick(playButton);
    run(1.0);
    // A repeated build would show up as a second locomotive of the same name or a second base
    // track, so both are counted.
    EXPECT_EQ(named("trainLocomotor_1").size(), 1u);
    EXPECT_EQ(named("CompleteRealBaseTrack(Clone)").size(), 1u);
}

} // namespace
