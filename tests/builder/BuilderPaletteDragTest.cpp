// Dragging palette pictures onto the builder's grid in the real builder scene: the grid cells are world
// objects seen by the grid camera, the pictures are UI, and the scripted drag goes through the same
// pointer routing as a player's.
#include "BuilderFixture.h"

#include "kit/RkDragHandler.h"

using namespace buildertest;
using Ardent::RailKit::RkDragHandler;

namespace {

std::string picture(const std::string& part) {
    return std::string(kPalette) + "TrackPart_" + part + "/propImage";
}

std::string dragTo(const std::string& part, const std::string& target) {
    return "drag " + picture(part) + " " + target + "\nframes 1\n";
}

std::string dragToCell(const std::string& part, int cell) {
    return dragTo(part, "baseStationController/base(" + std::to_string(cell) + ")");
}

class PaletteDragInBuilder : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        load("createTrackScenePlayMode");
    }
    /// Every object named like a palette picture that is not in its palette slot.
    static std::vector<GameObject*> picturesOutsideThePalette() {
        std::vector<GameObject*> out;
        engine::Engine::get().forEachRoot([&](GameObject* root) {
            root->visit([&](GameObject* g) {
                if (g->getComponent<RkDragHandler>() &&
                    !(g->parent() && g->parent()->tag() == "trackPartImageContainer"))
                    out.push_back(g);
            });
        });
        return out;
    }
    static int picturesInSlot(const std::string& part) {
        int n = 0;
        for (GameObject* c :
             GameObject::find(std::string(kPalette) + "TrackPart_" + part)->transform().children())
            if (c->getComponent<RkDragHandler>()) ++n;
        return n;
    }
};

TEST_F(PaletteDragInBuilder, ADroppedPictureLaysItsPartInTheCellAndSavingWritesThatLine) {
    play(dragToCell("railCurveNE", 17));
    EXPECT_EQ(cellPart(17), "railCurveNE");
    EXPECT_FALSE(cellEmpty(17));
    EXPECT_EQ(picturesInSlot("railCurveNE"), 1) << "a fresh copy stays in the palette";
    EXPECT_TRUE(picturesOutsideThePalette().empty()) << "the cell shows the part; the picture is gone";
    EXPECT_EQ(controller()->currentSelectedTrackPartImage->name, "railCurveNE")
        << "the dragged part is selected";

    // The copy left behind drags like the original.
    play(dragToCell("railCurveNE", 30));
    EXPECT_EQ(cellPart(30), "railCurveNE");

    play("type " + std::string(kCanvas) + "InputFieldTrackName yard\nclick " + kCanvas +
         "ButtonSaveRailTrack\nframes 3\n");
    EXPECT_EQ(readLines("RailAndRoad_yard"),
              (std::vector<std::string>{"base(17)#railCurveNE", "base(30)#railCurveNE"}));
}

TEST_F(PaletteDragInBuilder, WhereAPictureIsLetGoDecidesWhatBecomesOfIt) {
    struct Case {
        const char* what;
        std::string target;
        const char* cell5; // part shown by cell 5 afterwards (it holds a straight rail before)
        size_t strays;     // pictures left lying outside the palette
    };
    const Case cases[] = {
        {"a filled cell takes the dropped part in place of its own", "baseStationController/base(5)",
         "railStationH", 0},
        {"the trash throws the picture away", std::string(kCanvas) + "PanelTrackPartChoice/trashCan",
         "railStraightH", 0},
        {"anywhere else the picture stays where it was let go", std::string(kCanvas) + "BottomBar",
         "railStraightH", 1},
    };
    for (const Case& c : cases) {
        if (&c != cases) { // each case on a fresh scene
            TearDown();
            SetUp();
        }
        play(layOut({{5, "railStraightH"}}) + dragTo("railStationH", c.target));
        EXPECT_EQ(cellPart(5), c.cell5) << c.what;
        EXPECT_FALSE(cellEmpty(5)) << c.what;
        EXPECT_EQ(picturesInSlot("railStationH"), 1) << c.what;
        auto strays = picturesOutsideThePalette();
        ASSERT_EQ(strays.size(), c.strays) << c.what;
        for (GameObject* g : strays)
            EXPECT_EQ(g->parent()->name(), "CanvasBuilder") << c.what << ": it lies on the canvas, drawn";
    }
}

TEST_F(PaletteDragInBuilder, WhileDraggedThePictureFollowsThePointerOnTheCanvas) {
    play("press " + picture("railSwich_2") + "\npointer 500 400 move\npointer 420 380 move\nframes 1\n");
    GameObject* dragged = RkDragHandler::itemBeingDragged.get();
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->parent()->name(), "CanvasBuilder");
    engine::Rect r = engine::uiScreenRect(dragged);
    EXPECT_NEAR(r.center().x, 420, 0.5f) << "held by its middle";
    EXPECT_NEAR(r.center().y, 380, 0.5f);
    EXPECT_FALSE(dragged->getComponent<engine::CanvasGroup>()->blocksRaycasts);
    play("release baseStationController/base(44)\nframes 1\n");
    EXPECT_EQ(cellPart(44), "railSwich_2");
    EXPECT_FALSE(RkDragHandler::itemBeingDragged);
}

TEST_F(PaletteDragInBuilder, UndoTakesBackADrop) {
    play(layOut({{8, "railStraightV"}}) + dragToCell("railCrossing", 8) + "click " + kCanvas +
         "ButtonUndo\n");
    EXPECT_EQ(cellPart(8), "railStraightV");
    play(std::string("click ") + kCanvas + "ButtonUndo\n");
    EXPECT_TRUE(cellEmpty(8));
}

TEST_F(PaletteDragInBuilder, APictureDroppedOnACellWhileTheLayoutRunsChangesNothing) {
    // A picture left lying on the canvas can still be picked up once the layout runs.
    play(dragTo("railStraightH", std::string(kCanvas) + "BottomBar"));
    buildAndRun({{100, "rail_train@0@E"}, {101, "railStraightH"}});
    ASSERT_EQ(picturesOutsideThePalette().size(), 1u);
    GameObject* stray = picturesOutsideThePalette().front();
    stray->setName("strayPicture");
    // The grid shows over the running layout as the station panel.
    play("click " + std::string(kCanvas) + "ButtonViewStationController\nframes 1\ndrag " +
         std::string(kCanvas) + "strayPicture baseStationController/base(3)\nframes 1\n");
    EXPECT_TRUE(cellEmpty(3));
    EXPECT_EQ(cellPart(3), "basePlaneBordered");
}

} // namespace
