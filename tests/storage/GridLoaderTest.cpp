// Putting a saved layout back onto the grid cells, and the option toggles.
#include "storage/CreatedRoadsAPI.h"

#include "StorageFixture.h"
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UI.h"
#include "kit/RkDragHandler.h"
#include "kit/RkOnCreateBaseController.h"
#include "storage/CommonStaticData.h"

#include <stdexcept>

using Ardent::RailKit::CommonStaticData;
using Ardent::RailKit::CreatedRoadsAPI;
using Ardent::RailKit::RkDragHandler;
using Ardent::RailKit::RkOnCreateBaseController;
using namespace storage_test;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using Type = CreatedRoadsAPI::TrackTypeAPI;

namespace {

// Builds a row of eight cells, "base(0)" to "base(7)", in the global engine. A test saves a layout
// into the data folder, calls load() with a palette, then reads picture, scale, collider size and
// empty flag back through the small accessors, which find the cell by name each time.
class GridLoaderTest : public DataFolderTest {
  protected:
    std::shared_ptr<engine::Sprite> empty;
    // The base fixture goes first and the engine is reset before the cells are made, so nothing
    // from an earlier test shares their names. The extra root lets picture() find the test
    // resources. Scale 3 and box 1 differ from the values the loader sets (scale 1 or 2, box 5.12
    // or 2.56), so an untouched cell can be told from a changed one.
    void SetUp() override {
        DataFolderTest::SetUp();
        engine::Engine::get().reset();
        engine::Resources::clearCache();
        engine::Resources::addRoot(fs::path(SWITCHYARD_TEST_DIR) / "storage" / "resources");
        // One sprite object is shared by the eight cells. Comparing shown(i) with it compares
        // pointers, so a cell counts as unchanged only if it still holds this very object.
        empty = engine::Sprite::create(engine::Texture2D::create(2, 2));
        for (int i = 0; i < 8; ++i) {
            GameObject* cell = GameObject::create("base(" + std::to_string(i) + ")");
            cell->addComponent<engine::SpriteRenderer>()->sprite = empty;
            cell->addComponent<RkOnCreateBaseController>();
            cell->addComponent<engine::BoxCollider2D>()->setSize(Vec2(1.0f));
            cell->transform().setLocalScale(Vec3(3.0f));
        }
    }
    // Undoes SetUp: engine objects first, then the resource roots and cache, and the base fixture
    // last. The roots and cache are global and would otherwise leak into the next test.
    void TearDown() override {
        engine::Engine::get().reset();
        engine::Resources::clearExtraRoots();
        engine::Resources::clearCache();
        DataFolderTest::TearDown();
    }
    // Tests compare the returned pointer with the sprite on a cell, so they rely on repeated loads
    // of one path giving the same object.
    std::shared_ptr<engine::Sprite> picture(const std::string& path) {
        return engine::Resources::load<engine::Sprite>(path);
    }
    // A palette item: an image whose picture's texture is named like the part.
    GameObject* paletteItem(const std::string& part, Vec3 at = Vec3(0.0f)) {
        // The drag handler is needed in receiver mode, where the test reads renewImage from the
        // copy of this item. The position matters there too, because the copy keeps it.
        GameObject* go = GameObject::create("paletteItem");
        go->addComponent<engine::Image>()->sprite = picture("RailAndRoadImages/" + part);
        go->addComponent<RkDragHandler>();
        go->transform().setPosition(at);
        return go;
    }
    // The accessors below use the result unchecked, so i must lie in 0 to 7, and box() also needs
    // the cell to still have its collider.
    GameObject* cell(int i) { return GameObject::find("base(" + std::to_string(i) + ")"); }
    std::shared_ptr<engine::Sprite> shown(int i) {
        return cell(i)->getComponent<engine::SpriteRenderer>()->sprite;
    }
    bool isEmpty(int i) { return cell(i)->getComponent<RkOnCreateBaseController>()->isEmpty; }
    Vec3 scale(int i) { return cell(i)->transform().localScale(); }
    Vec2 box(int i) { return cell(i)->getComponent<engine::BoxCollider2D>()->size(); }
    void load(const std::string& file, const std::vector<GameObject*>& palette, Type type = Type::RailAndRoad,
              bool receiver = false, bool dropReceiver = false) {
        // The two flags swap places here: the API takes dropReceiver before the separator and
        // receiver after it, while load() lists receiver first. Both are bool, so a mix-up would
        // compile.
        CreatedRoadsAPI::createTrackImagesFromFile(file, palette, "base", dropReceiver, '_', receiver, type);
    }
};

} // namespace

TEST_F(GridLoaderTest, ALoadedLinePutsItsPictureOnItsCellAndMarksItFilled) {
    // Each line is the cell's name, '#', then the part. The third part has no palette item, so its
    // line is passed over without an error.
    CommonStaticData::saveStringList({"base(0)#TestStraight", "base(3)#TestCurve", "base(5)#NotInPalette"},
                                     "RailAndRoad_yard");
    load("RailAndRoad_yard", {paletteItem("TestStraight"), paletteItem("TestCurve")});
    EXPECT_EQ(shown(0), picture("RailAndRoadImages/TestStraight"));
    EXPECT_EQ(shown(3), picture("RailAndRoadImages/TestCurve"));
    EXPECT_FALSE(isEmpty(0));
    EXPECT_FALSE(isEmpty(3));
    // Cell 5 belongs in this list: it has a line in the file, but no palette item carries its
    // part.
    for (int untouched : {1, 2, 4, 5, 6, 7}) {
        EXPECT_EQ(shown(untouched), empty) << untouched;
        EXPECT_TRUE(isEmpty(untouched)) << untouched;
    }
    EXPECT_EQ(scale(0), Vec3(3.0f)) << "rail-and-road cells keep their size";
    EXPECT_EQ(box(0), Vec2(1.0f));
}

TEST_F(GridLoaderTest, AnEmptyLayoutChangesNoCell) {
    // An empty list still makes a layout to load, so the load has to accept a file with no lines
    // and return normally.
    CommonStaticData::saveStringList({}, "RailAndRoad_empty");
    load("RailAndRoad_empty", {paletteItem("TestStraight")});
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shown(i), empty);
        EXPECT_TRUE(isEmpty(i));
    }
}

TEST_F(GridLoaderTest, ALineOutsideTheFormatStopsTheLoadThereWithTheLinesBeforeApplied) {
    // In order: no '#', no '(', no ')', a blank line, and text with none of the marks.
    const char* bad[] = {"base(2)TestCurve", "base2)#TestCurve", "base(2#TestCurve", "", "garbage"};
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        CommonStaticData::saveStringList(
            {"base(0)#TestStraight", "base(1)#TestCurve", line, "base(4)#TestCurve"}, "RailAndRoad_bad");
        // The round before left pictures in cells 0 and 1. Without this reset the checks on them
        // would pass even if the load stopped before its first line.
        for (int i = 0; i < 8; ++i)
            cell(i)->getComponent<engine::SpriteRenderer>()->sprite = empty;
        engine::LogCapture cap;
        EXPECT_THROW(load("RailAndRoad_bad", {paletteItem("TestStraight"), paletteItem("TestCurve")}),
                     std::out_of_range);
        EXPECT_EQ(cap.count("RailAndRoad_bad line 3 "), 1);
        EXPECT_EQ(shown(0), picture("RailAndRoadImages/TestStraight"));
        EXPECT_EQ(shown(1), picture("RailAndRoadImages/TestCurve"));
        EXPECT_EQ(shown(4), empty) << "nothing after the bad line";
    }
}

TEST_F(GridLoaderTest, ACellTheGridDoesNotHaveFailsTheLoadOnlyWhenItsPartIsInThePalette) {
    // The first line names a missing cell, but its part matches nothing, so the load goes on and
    // fills cell 1. The third names a missing cell and a part that is in the palette, and only
    // that one throws.
    CommonStaticData::saveStringList({"base(99)#NotInPalette", "base(1)#TestCurve", "base(98)#TestStraight"},
                                     "RailAndRoad_far");
    engine::LogCapture cap;
    EXPECT_THROW(load("RailAndRoad_far", {paletteItem("TestStraight"), paletteItem("TestCurve")}),
                 std::out_of_range);
    EXPECT_TRUE(cap.contains("RailAndRoad_far line 3 "));
    EXPECT_TRUE(cap.contains("base(98)"));
    EXPECT_EQ(shown(1), picture("RailAndRoadImages/TestCurve"));
}

TEST_F(GridLoaderTest, RoadAndRaceCellsTakeTheirTypesScaleAndColliderSize) {
    struct Case {
        Type type;
        // Scale times box is 5.12 in each row (1 x 5.12 and 2 x 2.56), so the collider covers the
        // same width in the scene for either scale. Change the two values together.
        float scale, box;
    } cases[] = {{Type::RedAndYellowRaceTrack, 1.0f, 5.12f},
                 {Type::KartTrack, 1.0f, 5.12f},
                 {Type::SimpleCityRoad, 2.0f, 2.56f},
                 {Type::HQDRoad, 2.0f, 2.56f}};
    // Their pictures are resources named by the part itself.
    GameObject* item = GameObject::create("roadItem");
    item->addComponent<engine::Image>()->sprite = picture("TestRoad");
    for (const Case& c : cases) {
        SCOPED_TRACE(CreatedRoadsAPI::trackTypeName(c.type));
        // Back to a scale no row expects, so that the second row of a pair can't pass on the scale
        // set by the first.
        cell(2)->transform().setLocalScale(Vec3(3.0f));
        std::string file = CreatedRoadsAPI::layoutPrefix(c.type) + "Ring";
        CommonStaticData::saveStringList({"base(2)#TestRoad"}, file);
        load(file, {item}, c.type);
        EXPECT_EQ(shown(2), picture("TestRoad"));
        EXPECT_EQ(scale(2), Vec3(c.scale));
        EXPECT_EQ(box(2), Vec2(c.box));
        EXPECT_FALSE(isEmpty(2));
    }
}

TEST_F(GridLoaderTest, AsReceiverImagesACopyOfTheFirstMatchingItemIsDroppedIntoTheCell) {
    CommonStaticData::saveStringList({"base(4)#TestCurve", "base(6)#TestStraight"}, "RailAndRoad_drop");
    // Two items carry the same part at different places, so the position of the copy tells which
    // one was used: (7, 8, 0) means the first.
    GameObject* first = paletteItem("TestCurve", Vec3(7, 8, 0));
    GameObject* second = paletteItem("TestCurve", Vec3(1, 1, 0));
    GameObject* straight = paletteItem("TestStraight", Vec3(2, 3, 0));
    straight->transform().setLocalScale(Vec3(0.5f));
    for (bool dropReceiver : {true, false}) {
        SCOPED_TRACE(dropReceiver);
        // Receiver mode is on in both rounds; only dropReceiver changes, and the copy's renewImage
        // must come out as its opposite.
        load("RailAndRoad_drop", {first, second, straight}, Type::RailAndRoad, true, dropReceiver);
        // The copy is a child of the cell and takes the cell's number into its name: base(4) gets
        // propImage(4).
        GameObject* copy = cell(4)->transform().find("propImage(4)");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(cell(4)->transform().childCount(), 1) << "only the first match is copied";
        // The copy stays where the palette item was in the scene, although its parent is now the
        // cell. A tolerance is used because the position is worked out through the cell's scale of
        // 3.
        EXPECT_LT(glm::length(copy->transform().position() - Vec3(7, 8, 0)), 1e-4f);
        // Local scale is 1 under a cell of scale 3, so the copy grows with its cell.
        EXPECT_EQ(copy->transform().localScale(), Vec3(1.0f));
        EXPECT_EQ(copy->getComponent<RkDragHandler>()->renewImage, !dropReceiver);
        ASSERT_NE(cell(6)->transform().find("propImage(6)"), nullptr);
        EXPECT_EQ(shown(4), empty) << "receiver images leave the cell's own picture";
        EXPECT_TRUE(isEmpty(4));
        // The copies must be gone before the second round, or childCount() would give 2 and find()
        // could return the old copy. The frame lets the engine finish the destruction.
        for (int i : {4, 6})
            engine::destroy(cell(i)->transform().child(0));
        engine::Engine::get().frame(1.0 / 60.0);
    }
}

TEST_F(GridLoaderTest, APaletteOfPicturesSetsPictureAndSizeButNotTheEmptyFlag) {
    CommonStaticData::saveStringList({"base(1)#TestStraight", "base(2)#TestCurve"}, "RailAndRoad_pics");
    // Cell 2 loses its collider to show that the loader copes without one. The frame runs so that
    // the component is really gone before the load.
    engine::destroy(cell(2)->getComponent<engine::BoxCollider2D>());
    engine::Engine::get().frame(1.0 / 60.0);
    std::vector<std::shared_ptr<engine::Sprite>> palette = {picture("RailAndRoadImages/TestStraight"),
                                                            picture("RailAndRoadImages/TestCurve")};
    // This overload takes sprites instead of palette objects. The receiver call has to come before
    // the plain one, since afterwards cell 1 would no longer be empty.
    CreatedRoadsAPI::createTrackImagesFromFile("RailAndRoad_pics", palette, "base", false, '_', true,
                                               Type::RailAndRoad);
    EXPECT_EQ(shown(1), empty) << "as receiver images nothing is done";
    CreatedRoadsAPI::createTrackImagesFromFile("RailAndRoad_pics", palette, "base", false, '_', false,
                                               Type::RailAndRoad);
    EXPECT_EQ(shown(1), picture("RailAndRoadImages/TestStraight"));
    EXPECT_EQ(shown(2), picture("RailAndRoadImages/TestCurve"));
    // Unlike a palette of objects, which leaves rail-and-road cells at scale 3 and box 1, this
    // overload resizes them to 1 and 5.12.
    EXPECT_EQ(scale(1), Vec3(1.0f));
    EXPECT_EQ(box(1), Vec2(5.12f));
    EXPECT_EQ(scale(2), Vec3(1.0f)) << "a cell without a collider is still scaled";
    // The flag stays set although the cell now shows a picture, so isEmpty can't be used to find
    // cells filled this way.
    EXPECT_TRUE(isEmpty(1));
}

TEST_F(GridLoaderTest, OptionTogglesFollowTheFileOrAllGoOffWithoutOne) {
    auto toggle = [](const char* name, bool on) {
        auto* t = GameObject::create(name)->addComponent<engine::Toggle>();
        t->setIsOn(on);
        return t;
    };
    // The starting states are mixed on purpose: with only "lamp" stored, lamps must turn on, light
    // and fences must stay on and tires must stay off.
    auto* light = toggle("light", true);
    auto* lamps = toggle("lamps", false);
    auto* fences = toggle("fences", true);
    auto* tires = toggle("tires", false);
    writeBytes(file("trackExtraProps_Oval"), "lamp\n");
    CreatedRoadsAPI::setExtraComponentOnTrackRace(light, lamps, fences, tires, "Oval");
    EXPECT_EQ((std::vector<bool>{light->isOn(), lamps->isOn(), fences->isOn(), tires->isOn()}),
              (std::vector<bool>{true, true, true, false}))
        << "stored options switch on; the others keep their state";
    // No file exists for this name. That is a different case from a file that leaves an option
    // out: here the toggles are switched off, not left alone.
    CreatedRoadsAPI::setExtraComponentOnTrackRace(light, lamps, fences, tires, "Missing");
    EXPECT_EQ((std::vector<bool>{light->isOn(), lamps->isOn(), fences->isOn(), tires->isOn()}),
              (std::vector<bool>{false, false, false, false}));

    auto* trees = toggle("trees", false);
    auto* props = toggle("props", false);
    auto* rail = toggle("rail", false);
    // The lines stand in another order than the arguments (rail before trees), so the match has to
    // go by the stored name and not by position.
    writeBytes(file("trackExtraPropsKartTrack_Ring"), "WantRailOnKartTrack\nWantTreesOnKartTrack\n");
    CreatedRoadsAPI::setExtraComponentOnKartTrack(trees, props, rail, "Ring");
    EXPECT_EQ((std::vector<bool>{trees->isOn(), props->isOn(), rail->isOn()}),
              (std::vector<bool>{true, false, true}));
    auto* hLamps = toggle("hLamps", false);
    auto* hProps = toggle("hProps", false);
    auto* hLights = toggle("hLights", false);
    writeBytes(file("trackExtraPropsHQDTrack_City"), "HQDTrafficLights\n");
    CreatedRoadsAPI::setExtraComponentOnHQDRoad(hLamps, hProps, hLights, "City");
    EXPECT_EQ((std::vector<bool>{hLamps->isOn(), hProps->isOn(), hLights->isOn()}),
              (std::vector<bool>{false, false, true}));
    // The file for "City" still stores an option, so the call reads a real entry and must skip the
    // null toggles.
    EXPECT_NO_THROW(CreatedRoadsAPI::setExtraComponentOnHQDRoad(nullptr, nullptr, nullptr, "City"));
}
