// The builder's small interface components on fixture scenes: dragging palette pictures, sliding
// panels, the click and button relays, and the builder menu.
#include "BuilderFixture.h"

#include "builder/GridEditHistory.h"
#include "builder/MainMenuController.h"
#include "builder/RkUIDragAndHide.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "kit/OnMouseEventController.h"
#include "kit/RkDragHandler.h"
#include "kit/RkUIButtonMessageForUUI.h"
#include "storage/CommonStaticData.h"

using namespace buildertest;
using Ardent::RailKit::GridEditHistory;
using Ardent::RailKit::OnMouseEventController;
using Ardent::RailKit::RkDragHandler;
using Ardent::RailKit::RkUIButtonMessageForUUI;
using Ardent::RailKit::RkUIDragAndHide;

/// Stands on the object tagged "GameController" and writes down what reaches it.
class DropRecorder : public engine::Component {
  public:
    std::vector<std::string> got;
    // Each call is appended as it arrives, so a test can check the order and number of messages as
    // well as their content. Here the text is the cell's index, for example "4" after a drop on
    // base(4).
    void setLastPartInserted(std::string n) { got.push_back(n); }
    // A click that arrives without an object is written down as "none", so it still shows in the
    // list instead of crashing the recorder.
    void gotButtonClick(GameObject* g) { got.push_back(g ? g->name() : "none"); }
    // The strings are the message names under which senders reach these methods; a relay whose
    // functionToCall is "gotButtonClick" lands in the second one. Renaming a string cuts the
    // recorder off without a compile error.
    static void declare(engine::TypeBuilder<DropRecorder>& t) {
        t.handler("setLastPartInserted", &DropRecorder::setLastPartInserted)
            .handler("gotButtonClick", &DropRecorder::gotButtonClick);
    }
};
SY_COMPONENT(DropRecorder);

// Keeps openings and closings in one list, told apart by their prefix, so the order between the
// two kinds can be compared as well.
class PanelRecorder : public engine::Component {
  public:
    std::vector<std::string> got;
    void opened(std::string n) { got.push_back("open " + n); }
    void closed(std::string n) { got.push_back("closed " + n); }
    static void declare(engine::TypeBuilder<PanelRecorder>& t) {
        t.handler("animatedPanelIsOpen", &PanelRecorder::opened)
            .handler("animatedPanelIsClosed", &PanelRecorder::closed);
    }
};
SY_COMPONENT(PanelRecorder);

namespace {

// Gives the path of a scene file under the test directory; the macro is set at build time. Other
// tests load the game's own scenes by bare name instead.
std::string fixture(const char* name) {
    return std::string(SWITCHYARD_TEST_DIR) + "/builder/fixtures/" + name;
}

// ------------------------------------------------------------------------------ drag and drop

class PaletteDrag : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load(fixture("drag_scene.json"));
    }
    // Returns the recorder's own list, not a copy, so it shows later drops too. The fixture scene
    // must supply a GameController that carries a DropRecorder, because neither lookup is checked.
    std::vector<std::string>& drops() {
        return GameObject::find("GameController")->getComponent<DropRecorder>()->got;
    }
    // Lists only the direct children, in sibling order. The object at the path must exist, so an
    // empty result means an object without children.
    std::vector<std::string> childNames(const std::string& path) {
        std::vector<std::string> out;
        for (GameObject* c : GameObject::find(path)->transform().children())
            out.push_back(c->name());
        return out;
    }
};

// Follows one drop through all its effects: Picture becomes Picture(4) under base(4), the
// controller hears "4", and the slot holds a new copy called propImage.
TEST_F(PaletteDrag, DroppingOnACellLeavesAFreshCopyAndNamesThePictureWithTheCell) {
    play("drag Canvas/Palette/Slot/Picture Canvas/base(4)\nframes 1\n");
    EXPECT_EQ(childNames("Canvas/Palette/Slot"), std::vector<std::string>{"propImage"});
    EXPECT_EQ(childNames("Canvas/base(4)"), std::vector<std::string>{"Picture(4)"});
    EXPECT_EQ(drops(), std::vector<std::string>{"4"});
    GameObject* placed = GameObject::find("Canvas/base(4)/Picture(4)");
    // With renewal off, dragging the placed picture on to another cell leaves no copy in the cell
    // it came from.
    EXPECT_FALSE(placed->getComponent<RkDragHandler>()->renewImage);
    // A picture stops blocking raycasts while it is dragged, so that the pointer can reach what
    // lies under it. This must be switched back on after the drop, or the placed picture could not
    // be picked up again.
    EXPECT_TRUE(placed->getComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_FALSE(RkDragHandler::itemBeingDragged);
    EXPECT_TRUE(GameObject::find("Canvas/Palette/Slot/propImage")
                    ->getComponent<engine::CanvasGroup>()
                    ->blocksRaycasts);
}

TEST_F(PaletteDrag, DroppingOnTrashDestroysThePictureAndTheCopyStays) {
    play("drag Canvas/Palette/Slot/Picture Canvas/trashCan\nframes 1\n");
    // The copy in the slot is called propImage, so it cannot be mistaken for the picture that was
    // thrown away.
    EXPECT_FALSE(findAny("Picture"));
    EXPECT_EQ(childNames("Canvas/Palette/Slot"), std::vector<std::string>{"propImage"});
    EXPECT_TRUE(drops().empty());
}

TEST_F(PaletteDrag, DroppingWhereNoCellIsLeavesThePictureWhereItWasLetGo) {
    play("drag Canvas/Palette/Slot/Picture Canvas/Floor\nframes 1\n");
    GameObject* pic = findAny("Picture");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->parent()->name(), "Canvas") << "attached to the root it was dragged on";
    EXPECT_TRUE(drops().empty());
}

// The same drop as from an ordinary slot, but the source stays empty: a picture taken from
// SlotRotorA is moved, not copied.
TEST_F(PaletteDrag, APictureInASlotRotorLeavesNoCopyBehind) {
    play("drag Canvas/Palette/SlotRotorA/PictureR Canvas/base(9)\nframes 1\n");
    EXPECT_TRUE(childNames("Canvas/Palette/SlotRotorA").empty());
    EXPECT_EQ(childNames("Canvas/base(9)"), std::vector<std::string>{"PictureR(9)"});
}

TEST_F(PaletteDrag, APlacedPictureDraggedToAnotherCellTakesBothIndicesAndLeavesNothing) {
    // The second drag names the picture by the name the first drop gave it, so it works only if
    // the first drop succeeded. The index is appended to the name and not replaced: Picture, then
    // Picture(4), then Picture(4)(9).
    play("drag Canvas/Palette/Slot/Picture Canvas/base(4)\nframes 1\ndrag Canvas/base(4)/Picture(4) "
         "Canvas/base(9)\nframes 1\n");
    EXPECT_TRUE(childNames("Canvas/base(4)").empty());
    EXPECT_EQ(childNames("Canvas/base(9)"), std::vector<std::string>{"Picture(4)(9)"});
    EXPECT_EQ(drops(), (std::vector<std::string>{"4", "9"}));
}

// ---------------------------------------------------------------------------------- sliding panels

class SlidingPanels : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load(fixture("sliding_scene.json"));
    }
    static RkUIDragAndHide* panel(const std::string& name) {
        return GameObject::find("Canvas/" + name)->getComponent<RkUIDragAndHide>();
    }
    static float x(RkUIDragAndHide* p) { return p->transform().localPosition().x; }
    std::vector<std::string>& told() {
        return GameObject::find("GameController")->getComponent<PanelRecorder>()->got;
    }
    // The flags open and close say that a move in that direction is under way, while isOpen says
    // where the panel rests. Both flags down means the panel has arrived; the result is false if
    // that does not happen within the limit of 5. Call it after a toggle, which raises a flag at
    // once.
    bool settle(RkUIDragAndHide* p) {
        return runUntil([&] { return !p->open && !p->close; }, 5.0);
    }
};

TEST_F(SlidingPanels, APanelSlidesToItsOpenBlockerAndBackToItsClosedOne) {
    RkUIDragAndHide* p = panel("PanelSettingsRight");
    const float closedX = x(p);
    p->gotButtonController();
    ASSERT_TRUE(settle(p));
    EXPECT_TRUE(p->isOpen);
    // The right edge reaches the open blocker, overshooting by less than one step.
    float openBlocker = GameObject::find("Canvas/OpenR")->transform().localPosition().x;
    // The position is the panel's middle, so half the width is added to get its right edge.
    // Together the two checks accept an edge on the blocker or less than 50 to its left: with a
    // blocker at 300, 300 and 251 pass, 250 and 301 fail.
    EXPECT_LE(x(p) + p->WValue / 2, openBlocker);
    EXPECT_GT(x(p) + p->WValue / 2, openBlocker - 50.0f);
    p->gotButtonController();
    ASSERT_TRUE(settle(p));
    EXPECT_FALSE(p->isOpen);
    // The panel stops at the end of a step and not exactly on its mark, so the closed position is
    // compared with a tolerance.
    EXPECT_NEAR(x(p), closedX, 50.0f);
}

TEST_F(SlidingPanels, APressWhileThePanelMovesChangesNothingAndTheNextOneReversesIt) {
    RkUIDragAndHide* p = panel("PanelSettingsRight");
    p->gotButtonController();
    run(0.1);
    // Makes sure the second press really falls within the movement. Had the panel already arrived,
    // that press would start closing it and the checks below would test something else.
    ASSERT_TRUE(p->isMoveing);
    p->gotButtonController();
    EXPECT_TRUE(p->open);
    EXPECT_FALSE(p->close);
    ASSERT_TRUE(settle(p));
    EXPECT_TRUE(p->isOpen);
    p->gotButtonController();
    // No frame runs between the press and this check: the direction is set within the call itself.
    EXPECT_TRUE(p->close);
}

TEST_F(SlidingPanels, TheTapSoundsAtOnceAndTheDragClipOneSecondLater) {
    RkUIDragAndHide* p = panel("PanelSettingsRight");
    auto* audio = p->getComponent<engine::AudioSource>();
    ASSERT_TRUE(audio);
    p->gotButtonController();
    EXPECT_EQ(audio->oneShotCount(), 1);
    run(0.5);
    // The count covers sounds still playing, not all those started, so it falls back to 0 when the
    // tap ends.
    EXPECT_EQ(audio->oneShotCount(), 0) << "the tap is over";
    // Brings the time since the press to 0.5 + 0.55 = 1.05 s, just past the one second after which
    // the drag clip starts.
    run(0.55);
    EXPECT_EQ(audio->oneShotCount(), 1) << "the drag clip";
}

TEST_F(SlidingPanels, OpeningAPanelClosesTheOthersItNamesAndRaisesThemToTheTop) {
    RkUIDragAndHide* settings = panel("PanelSettingsRight");
    RkUIDragAndHide* list = panel("PanelList");
    settings->gotButtonController();
    ASSERT_TRUE(settle(settings));
    list->gotButtonController();
    // The other panel is told to close within the same call, before any frame runs; only its
    // movement takes time.
    EXPECT_TRUE(settings->close);
    GameObject* canvas = GameObject::find("Canvas");
    // Later siblings are drawn over earlier ones, so being the last child of the canvas means
    // lying on top.
    EXPECT_EQ(canvas->transform().child(canvas->transform().childCount() - 1), settings->gameObject());
    ASSERT_TRUE(settle(settings));
    EXPECT_FALSE(settings->isOpen);
}

TEST_F(SlidingPanels, OnlyPanelsNamedWithSettingsTellTheController) {
    RkUIDragAndHide* settings = panel("PanelSettingsRight");
    RkUIDragAndHide* list = panel("PanelList");
    // Animated panels report when they open and close; a forced close of a closed one does nothing.
    settings->useAnimations = true;
    list->useAnimations = true;
    // Settings is still closed here, so forcing it closed must add nothing to the list.
    settings->gotButtonControllerF(true);
    EXPECT_TRUE(told().empty());
    settings->gotButtonController();
    settings->gotButtonController();
    // By now settings is closed again, so opening the list has nothing to close and causes no
    // extra report. The list's own opening and closing go unreported, which leaves exactly the
    // four settings entries.
    list->gotButtonController();
    list->gotButtonController();
    settings->gotButtonController();
    settings->gotButtonControllerF(true);
    EXPECT_EQ(told(), (std::vector<std::string>{"open PanelSettingsRight", "closed PanelSettingsRight",
                                                "open PanelSettingsRight", "closed PanelSettingsRight"}));
}

TEST_F(SlidingPanels, ABottomToUpPanelTravelsTheSameWayOnEveryToggle) {
    RkUIDragAndHide* p = panel("PanelUp");
    const float y0 = p->transform().localPosition().y;
    std::vector<float> opens;
    for (int i = 0; i < 3; ++i) {
        p->gotButtonController();
        ASSERT_TRUE(settle(p));
        opens.push_back(p->transform().localPosition().y);
        p->gotButtonController();
        ASSERT_TRUE(settle(p));
        EXPECT_NEAR(p->transform().localPosition().y, y0, 50.0f) << "closed again, round " << i;
    }
    // The first round sets the measure: opening lifts the panel by its own height, give or take a
    // step.
    EXPECT_NEAR(opens[0], y0 + p->HValue, 50.0f);
    // Later rounds must match the first exactly, without the tolerance. A panel that measured its
    // way from wherever it last stopped could drift a little further each round, and the wide
    // tolerance above might hide that.
    EXPECT_FLOAT_EQ(opens[1], opens[0]);
    EXPECT_FLOAT_EQ(opens[2], opens[0]);
}

TEST_F(SlidingPanels, AnAnimatedPanelPlaysTheStatesItsEnumerationsName) {
    struct Case {
        RkUIDragAndHide::MoveListClipsOpen open;
        RkUIDragAndHide::MoveListClipsClose close;
        const char* openName;
        const char* closeName;
    };
    const Case cases[] = {
        {RkUIDragAndHide::MoveListClipsOpen::chatView, RkUIDragAndHide::MoveListClipsClose::chatViewClose,
         "chatView", "chatViewClose"},
        {RkUIDragAndHide::MoveListClipsOpen::heliDashBoardOpen,
         RkUIDragAndHide::MoveListClipsClose::HeliDashBoardClose, "heliDashBoardOpen", "HeliDashBoardClose"},
        {RkUIDragAndHide::MoveListClipsOpen::PanelGameContainerCarOpen,
         RkUIDragAndHide::MoveListClipsClose::PanelGameContainerCarClose, "PanelGameContainerCarOpen",
         "PanelGameContainerCarClose"},
    };
    for (const Case& c : cases) {
        GameObject* g = GameObject::create("AnimatedPanel", GameObject::find("Canvas"));
        auto* p = g->addComponent<RkUIDragAndHide>();
        p->useAnimations = true;
        p->moveListClipsOpen = c.open;
        p->moveListClipsClose = c.close;
        // The enumerators are set before the first frame, by the end of which the panel has turned
        // them into state names. Upper and lower case count: heliDashBoardOpen is paired with
        // HeliDashBoardClose.
        run(kFrame);
        EXPECT_EQ(p->currentAniOpen, c.openName);
        EXPECT_EQ(p->currentAniClose, c.closeName);
        engine::destroy(g);
    }
}

// --------------------------------------------------------------------------------------- relays

class Relays : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        engine::Engine::get().loadSceneNow(fixture("drag_scene.json"));
    }
    static std::vector<std::string>& got(GameObject* g) { return g->getComponent<DropRecorder>()->got; }
    GameObject* recorder(const std::string& name, const std::string& tag = "Untagged") {
        GameObject* g = GameObject::create(name);
        g->setTag(tag);
        g->addComponent<DropRecorder>();
        return g;
    }
};

TEST_F(Relays, ACellRelayWithItsCallSwitchedOffIgnoresPressesUntilSwitchedBackOn) {
    GameObject* cellObj = GameObject::create("base(3)");
    auto* relay = cellObj->addComponent<OnMouseEventController>();
    relay->functionToCall = "gotButtonClick";
    // Lets the relay start before it is pressed. It is given no receiver, yet its messages reach
    // the fixture's GameController.
    run(kFrame);
    GameObject* gc = GameObject::find("GameController");
    relay->enabledCall = false;
    relay->OnMouseDown();
    EXPECT_TRUE(got(gc).empty());
    relay->enabledCall = true;
    relay->OnMouseDown();
    // A single entry shows that the press made while the call was off was dropped and not kept for
    // later.
    EXPECT_EQ(got(gc), std::vector<std::string>{"base(3)"});
}

TEST_F(Relays, AMultiObjectRelayTellsOnlyTheObjectsTaggedBeforeItStarted) {
    GameObject* early = recorder("early", "Listener");
    GameObject* cellObj = GameObject::create("base(7)");
    auto* relay = cellObj->addComponent<OnMouseEventController>();
    relay->multiObjectMessage = true;
    relay->receiverMessageTag = "Listener";
    // The relay collects its listeners as it starts in this frame. The object called late carries
    // the same tag but is created afterwards, so it is not on the list.
    run(kFrame);
    GameObject* late = recorder("late", "Listener");
    relay->OnMouseDown();
    EXPECT_EQ(got(early), std::vector<std::string>{"base(7)"});
    EXPECT_TRUE(got(late).empty());
}

TEST_F(Relays, AButtonRelayKeepsLookingForItsTargetOnceASecondUntilItExists) {
    GameObject* b = GameObject::create("ButtonLate");
    auto* relay = b->addComponent<RkUIButtonMessageForUUI>();
    relay->wantAutoFind = true;
    relay->recursiveFinding = true;
    relay->toSendGameObjectTag = "LateTarget";
    run(2.5);
    GameObject* target = recorder("target", "LateTarget");
    // The target appears at 2.5 s, between two searches. This run ends at 2.95 s, just before the
    // third search, and the next one at 3.05 s, just after it.
    run(0.45);
    EXPECT_FALSE(relay->toSendGameObject) << "the search steps come at 1, 2, 3 s";
    run(0.1);
    EXPECT_EQ(relay->toSendGameObject.get(), target);
    // Once the target is found the repeated search must end, or it would go on running every
    // second.
    EXPECT_FALSE(relay->IsInvoking(RkUIButtonMessageForUUI::kRecursiveController));
}

TEST_F(Relays, AClickWithTheTargetGoneTapsAndSendsNothing) {
    GameObject* target = recorder("target");
    GameObject* b = GameObject::create("ButtonGone");
    auto* relay = b->addComponent<RkUIButtonMessageForUUI>();
    relay->functionToCall = "gotButtonClick";
    relay->toSendGameObject = target;
    run(kFrame);
    engine::destroy(target);
    run(kFrame);
    relay->clickCall();
    // The sound plays on an object of its own, separate from the button, which is gone again 0.3 s
    // later.
    EXPECT_TRUE(GameObject::find("tap(Clone)")) << "the tap sound plays";
    run(0.3);
    EXPECT_FALSE(GameObject::find("tap(Clone)")) << "and goes once it is over";
}

TEST_F(Relays, AButtonRelayBroadcastsDownItsTargetWithIncludeChildren) {
    GameObject* target = recorder("target");
    GameObject* child = recorder("child");
    child->transform().setParent(target);
    GameObject* b = GameObject::create("ButtonAll");
    auto* relay = b->addComponent<RkUIButtonMessageForUUI>();
    relay->functionToCall = "gotButtonClick";
    relay->toSendGameObject = target;
    relay->clickCall();
    EXPECT_EQ(got(child), std::vector<std::string>{}) << "without includeChildren only the target hears";
    relay->includeChildren = true;
    relay->clickCall();
    // Two entries here against one for the child: the target hears both clicks, the child only the
    // one made after includeChildren was set.
    EXPECT_EQ(got(target), (std::vector<std::string>{"ButtonAll", "ButtonAll"}));
    EXPECT_EQ(got(child), std::vector<std::string>{"ButtonAll"});
}

TEST_F(Relays, AButtonSwitchedOffWithItsRelayRelaysNoClick) {
    load("createTrackScenePlayMode");
    GameObject* gc = GameObject::find("GameController");
    // The recorder is added to the real scene's controller, so it hears the same message as the
    // components already there.
    gc->addComponent<DropRecorder>();
    GameObject* undo = GameObject::find(std::string(kCanvas) + "ButtonUndo");
    Ardent::RailKit::CommonStaticData::setButton(undo, false);
    play(std::string("click ") + kCanvas + "ButtonUndo\n");
    EXPECT_TRUE(got(gc).empty());
    Ardent::RailKit::CommonStaticData::setButton(undo, true);
    play(std::string("click ") + kCanvas + "ButtonUndo\n");
    EXPECT_EQ(got(gc), std::vector<std::string>{"ButtonUndo"});
}

// ------------------------------------------------------------------------------------ builder menu

class BuilderMenu : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("MainMenu");
        play("click MainMenuCanvas/PanelMainScreen/ButtonOpenTrackBuilder\nwait 0.5\n");
    }
    // Clicks by screen position, at the middle of the object's rectangle, instead of by path. This
    // also works for the menu button whose name ends in a blank. The object must exist, and the
    // two frames give a scene change time to happen.
    void clickObject(GameObject* g) {
        engine::Vec2 c = engine::uiScreenRect(g).center();
        std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        play("pointer " + at + " move\npointer " + at + " down\npointer " + at + " up\nframes 2\n");
    }
};

TEST_F(BuilderMenu, EachButtonOpensItsScene) {
    const std::pair<const char*, const char*> table[] = {
        {"ButtonCreatePlayMode", "createTrackScenePlayMode"},
        {"ButtonPlayGameChooseTheTrack", "CreateGameUsingCreatedTrackAndChoice"},
        {"ButtonPlayGameManualSetTheTrack ", "CreateGameUsingCreatedTrack"},
    };
    for (const auto& [button, scene] : table) {
        // Each click leaves the menu, so every round loads it and opens the builder panel again.
        load("MainMenu");
        play("click MainMenuCanvas/PanelMainScreen/ButtonOpenTrackBuilder\nwait 0.5\n");
        clickObject(findAny(button));
        EXPECT_EQ(engine::Engine::get().activeScene().name(), scene) << button;
    }
}

TEST_F(BuilderMenu, TheManualPlayButtonNamedWithoutItsTrailingBlankLoadsNothing) {
    GameObject* b = GameObject::create("ButtonPlayGameManualSetTheTrack");
    // Calls the handler directly, because this object is made only to carry the name. The
    // comparison is exact, so without the trailing blank the name matches no scene.
    GameObject::findObjectOfType<Ardent::RailKit::MainMenuController>()->gotButtonClick(b);
    EXPECT_FALSE(engine::Engine::get().sceneLoadPending());
}

TEST_F(BuilderMenu, TheEditorPictureButtonShowsAndHidesThePicture) {
    GameObject* picture = findAny("TrackEditorPreview");
    EXPECT_FALSE(picture->activeSelf());
    play("click MainMenuCanvas/PanelBuilderMenu/Body/ButtonViewCreateTrackEditor\n");
    EXPECT_TRUE(picture->activeSelf());
    play("click MainMenuCanvas/PanelBuilderMenu/Body/ButtonViewCreateTrackEditor\n");
    EXPECT_FALSE(picture->activeSelf());
}

TEST_F(BuilderMenu, TheBuilderLeavesForTheMainMenu) {
    load("createTrackScenePlayMode");
    play(std::string("click ") + kCanvas + "ButtonMainMenu\nframes 2\n");
    EXPECT_EQ(engine::Engine::get().activeScene().name(), "MainMenu");
}

// ------------------------------------------------------------------------------------ edit history

TEST(GridEditHistory, ForgetsTheOldestStepsBeyondItsDepthAndTheRedoneOnesAtANewEdit) {
    GridEditHistory h(2);
    // Builds a step of one change that fills a cell. Setting after.isEmpty to false makes it
    // differ from the untouched state before; a change whose two sides are equal would not be
    // recorded.
    auto step = [](int cell) {
        GridEditHistory::CellChange c;
        c.cell = cell;
        c.after.isEmpty = false;
        return GridEditHistory::Step{c};
    };
    h.record(GridEditHistory::Step{GridEditHistory::CellChange{}}); // changed nothing: not a step
    EXPECT_FALSE(h.canUndo());
    h.record(step(1));
    h.record(step(2));
    h.record(step(3));
    // With a depth of 2, recording 1, 2, 3 pushes out step 1 and keeps 2 and 3. Undo then hands
    // back 3, then 2, then nothing.
    EXPECT_EQ(h.undoDepth(), 2u);
    EXPECT_EQ(h.undo()->at(0).cell, 3);
    EXPECT_EQ(h.undo()->at(0).cell, 2);
    EXPECT_FALSE(h.undo()) << "step 1 fell out";
    // Redo starts with the step undone last, which is 2. Step 3 is still waiting to be redone, so
    // the new edit below has something to discard.
    EXPECT_EQ(h.redo()->at(0).cell, 2);
    h.record(step(4));
    EXPECT_FALSE(h.canRedo());
}

} // namespace
