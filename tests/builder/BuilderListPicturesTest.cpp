// What My tracks shows of a layout, and the name it is saved under: the picture is framed on the pieces
// laid (a small layout fills its picture instead of a corner), and the name field counts the letters
// used against its limit.
#include "BuilderFixture.h"

#include "builder/GridThumbnail.h"
#include "engine/render/Texture2D.h"

#include <cmath>

using namespace buildertest;
namespace GridThumbnail = Ardent::RailKit::GridThumbnail;

namespace {

constexpr int kCols = 14, kRows = 10, kCellPixels = 24;

// The picture's pixels that show a piece: neither the ground nor a grid line.
struct Drawn {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
    float width() const { return static_cast<float>(x1 - x0 + 1); }
    float height() const { return static_cast<float>(y1 - y0 + 1); }
};

bool near(const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.05f;
}

Drawn drawnArea(const engine::Texture2D& t) {
    const engine::Color ground{0.16f, 0.19f, 0.22f, 1}, line{0.28f, 0.32f, 0.36f, 1};
    Drawn d;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            engine::Color c = t.getPixel(x, y);
            if (near(c, ground) || near(c, line)) continue;
            d.x0 = std::min(d.x0, x);
            d.y0 = std::min(d.y0, y);
            d.x1 = std::max(d.x1, x);
            d.y1 = std::max(d.y1, y);
        }
    return d;
}

class BuilderListPictures : public BuilderTest {};

TEST_F(BuilderListPictures, ThePictureIsFramedOnThePiecesLaidAtTheGridsShape) {
    struct Case {
        const char* what;
        std::vector<int> cells;
        // Expected share of the picture the pieces take across and down (0: not checked), and whether they
        // sit in its middle.
        float across, down;
        bool centred;
    };
    // Cells count from the top left, 14 to a row.
    const Case cases[] = {
        // Two cells with a cell of ground round them, widened to six across: 2 of 6 across.
        {"two pieces in the top left corner", {0, 1}, 2.0f / 6, 0, true},
        // Six rows and a cell above and below: 8 rows down, and the width follows the grid's shape.
        {"a column of six", {3, 17, 31, 45, 59, 73}, 0, 6.0f / 8, true},
        // Opposite corners: the whole grid, cell for cell.
        {"pieces in opposite corners", {0, 139}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load("createTrackScenePlayMode");
        std::vector<Part> parts;
        for (int i : c.cells)
            parts.push_back({i, "railStraightH"});
        play(layOut(parts));
        auto pic =
            GridThumbnail::draw(GameObject::find("baseStationController"), "basePlaneBordered", kCellPixels);
        ASSERT_TRUE(pic);
        // Every picture has the one size, so the list's items all look alike.
        EXPECT_EQ(pic->width(), kCols * kCellPixels);
        EXPECT_EQ(pic->height(), kRows * kCellPixels);
        Drawn d = drawnArea(*pic);
        ASSERT_TRUE(d.any());
        if (c.across > 0) {
            EXPECT_NEAR(d.width() / pic->width(), c.across, 0.03f);
        }
        if (c.down > 0) {
            EXPECT_NEAR(d.height() / pic->height(), c.down, 0.03f);
        }
        if (c.centred) {
            EXPECT_NEAR((d.x0 + d.x1 + 1) / 2.0f, pic->width() / 2.0f, 2.0f);
            EXPECT_NEAR((d.y0 + d.y1 + 1) / 2.0f, pic->height() / 2.0f, 2.0f);
        } else {
            EXPECT_LE(d.x0, 1);
            EXPECT_LE(d.y0, 1);
            EXPECT_GE(d.x1, pic->width() - 2);
            EXPECT_GE(d.y1, pic->height() - 2);
        }
    }
    // No piece at all: the grid drawn whole, nothing on it.
    load("createTrackScenePlayMode");
    auto empty =
        GridThumbnail::draw(GameObject::find("baseStationController"), "basePlaneBordered", kCellPixels);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width(), kCols * kCellPixels);
    EXPECT_FALSE(drawnArea(*empty).any());
}

TEST_F(BuilderListPictures, TheNameFieldCountsTheLettersUsedAndShowsWhenTheLimitCutsTheName) {
    load("createTrackScenePlayMode");
    auto* count = findAny("TextNameCount") ? findAny("TextNameCount")->getComponent<engine::Text>() : nullptr;
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text, "0/24");
    const engine::Color usual = count->color;

    play(std::string("click ") + kCanvas + "InputFieldTrackName\ntext \"Yard\"\n");
    EXPECT_EQ(count->text, "4/24");
    EXPECT_TRUE(near(count->color, usual));

    // Letters, not bytes: "é" is two bytes and one letter. Past the limit the name is cut, and the count says
    // so.
    play("text \"\\u00e9 and a long tail of letters\"\n");
    EXPECT_EQ(count->text, "24/24");
    EXPECT_FALSE(near(count->color, usual));

    // A loaded layout's name is counted as it stands in the field.
    writeLayout("RailAndRoad_Loop", {"base(1)#railStraightH"});
    load("createTrackScenePlayMode");
    count = findAny("TextNameCount")->getComponent<engine::Text>();
    play(std::string("click ") + kCanvas + "ButtonSavedTracks\nwait 0.5\nclick RailAndRoad_Loop\nframes 2\n");
    ASSERT_EQ(cellPart(1), "railStraightH");
    EXPECT_EQ(count->text, "4/24");
}

} // namespace
