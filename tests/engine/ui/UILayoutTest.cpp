/*
 * Checks how a canvas turns anchors, pivots, offsets and sizes into pixels on the screen, and what
 * it hands to drawing. The tests build small hierarchies with the fixture's helpers, set the
 * screen size or a static Canvas setting, and read scale(), screenRect() or drawList() straight
 * away, without running a frame. Positions are checked both ways, since the Transform and the
 * anchored position describe the same pivot. The last test takes its elements from a scene file
 * and reads them back from a dump.
 */
#include "engine/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class UILayout : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        // This is also the canvas's reference size, so one canvas unit is one pixel until a test
        // changes the screen, the interface scale or the margin.
        Screen::setSize(1920, 1080);
    }
    void TearDown() override {
        Engine::get().reset();
        Screen::setSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
    }

    static GameObject* canvas(const char* name = "Canvas") {
        GameObject* go = GameObject::create(name);
        go->addComponent<Canvas>();
        return go;
    }
    // Builds a child element from its layout numbers. The anchored position goes in last, once the
    // anchors, pivot and size it is measured against are in place.
    static RectTransform* rect(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                               Vec2 pivot, Vec2 anchored, Vec2 sizeDelta) {
        GameObject* go = GameObject::create(name, parent);
        auto* rt = go->addComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = sizeDelta;
        rt->setAnchoredPosition(anchored);
        return rt;
    }
};

// x and y are the top-left corner in screen pixels, with y growing downwards: an anchor y of 0 is
// the top edge and 1 the bottom.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

TEST_F(UILayout, CanvasScaleFollowsTheScreenByItsAspectOrByTheChosenMatch) {
    using M = ScreenMatchMode;
    // The expected scale is the base scale times the interface scale, held by the minimum. For
    // 1600x720 with 1.5 and a 1600x900 minimum, the base is 720 / 1080 = 0.667, which would grow
    // to 1.0; the height allows 720 / 900 = 0.8, so 0.8 it is. For 1024x768 the width is the
    // tighter side: 1024 / 1600 = 0.64 against 768 / 900 = 0.85.
    struct Case {
        int w, h;
        M mode;
        float match;
        float interface; // the player's interface scale
        Vec2 minimum;    // the canvas's minimumSize
        float scale;
    } cases[] = {
        {1920, 1080, M::MatchWidthOrHeight, 0.5f, 1, {}, 1.0f},
        {1280, 720, M::MatchWidthOrHeight, 0.5f, 1, {}, 2.0f / 3.0f},
        {3840, 2160, M::MatchWidthOrHeight, 0.5f, 1, {}, 2.0f},
        {2560, 1080, M::MatchWidthOrHeight, 0.0f, 1, {}, 2560.0f / 1920.0f},         // follows the width
        {2560, 1080, M::MatchWidthOrHeight, 1.0f, 1, {}, 1.0f},                      // follows the height
        {2560, 1080, M::MatchWidthOrHeight, 0.5f, 1, {}, std::sqrt(2560.0f / 1920)}, // geometric mean
        // Expand picks the match from the aspect: 4:3 follows the width, 20:9 and 21:9 the height.
        {1280, 720, M::Expand, 0.5f, 1, {}, 2.0f / 3.0f},
        {1024, 768, M::Expand, 0.5f, 1, {}, 1024.0f / 1920},
        {800, 600, M::Expand, 0.5f, 1, {}, 800.0f / 1920},
        {1600, 720, M::Expand, 0.5f, 1, {}, 720.0f / 1080},
        {2520, 1080, M::Expand, 0.5f, 1, {}, 1.0f},
        {3840, 2160, M::Expand, 0.5f, 1, {}, 2.0f},
        // The interface scale multiplies; growing, it stops where the canvas would get fewer units
        // than its minimum (the reference when none is set), and never shrinks below 100 %.
        {1920, 1080, M::Expand, 0.5f, 0.75f, {}, 0.75f},
        {1920, 1080, M::Expand, 0.5f, 1.5f, {}, 1.0f},
        {1920, 1080, M::Expand, 0.5f, 1.5f, {1600, 900}, 1.2f},
        {1920, 1080, M::Expand, 0.5f, 1.1f, {1600, 900}, 1.1f},
        {1024, 768, M::Expand, 0.5f, 1.5f, {1600, 900}, 1024.0f / 1600},
        {1600, 720, M::Expand, 0.5f, 1.5f, {1600, 900}, 0.8f},
        {1920, 1080, M::MatchWidthOrHeight, 0.5f, 2.0f, {1280, 720}, 1.5f}, // clamped to 150 %
    };
    GameObject* c = canvas();
    Canvas* canvas = c->getComponent<Canvas>();
    // One canvas serves the whole table, so scale() must follow the present screen, fields and
    // interface scale and keep nothing from the case before.
    for (const Case& k : cases) {
        Screen::setSize(k.w, k.h);
        canvas->screenMatchMode = k.mode;
        canvas->matchWidthOrHeight = k.match;
        canvas->minimumSize = k.minimum;
        Canvas::setInterfaceScale(k.interface);
        EXPECT_NEAR(canvas->scale(), k.scale, 1e-4f)
            << k.w << "x" << k.h << " match " << k.match << " interface " << k.interface << " minimum "
            << k.minimum.x << "x" << k.minimum.y;
    }
    // The interface scale is static and the fixture's TearDown does not touch it, so it is put
    // back here, away from the 2.0 case.
    Canvas::setInterfaceScale(1.0f);
}

TEST_F(UILayout, TheSafeAreaMarginKeepsEdgeElementsInFromTheSidesAndTheReferenceInsideIt) {
    Screen::setSize(1920, 1080);
    GameObject* c = canvas();
    RectTransform* left = rect(c, "Left", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
    RectTransform* right = rect(c, "Right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {100, 100});
    RectTransform* bar = rect(c, "Bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90});
    Canvas::setSafeAreaMargin(0.05f);
    // 5 % of the width stays clear on each side; the scale gives way so the reference still fits.
    const float s = 1920.0f * 0.9f / 1920.0f;
    // 5 % of 1920 is 96 pixels a side, which leaves 1728 for the 1920 reference units: a scale of
    // 0.9. The right box is then 90 wide and starts at 1920 - 96 - 90 = 1734. Top and bottom get
    // no margin, so the boxes still touch y = 0 and the bar ends at 1080.
    EXPECT_NEAR(c->getComponent<Canvas>()->scale(), s, 1e-4f);
    expectRect(left->screenRect(), 96, 0, 100 * s, 100 * s);
    expectRect(right->screenRect(), 1920 - 96 - 100 * s, 0, 100 * s, 100 * s);
    expectRect(bar->screenRect(), 96, 1080 - 90 * s, 1920 - 192, 90 * s);
    Canvas::setSafeAreaMargin(1.0f); // clamped
    EXPECT_NEAR(Canvas::safeAreaMargin(), Canvas::kMaxSafeAreaMargin, 1e-6f);
    // Shows that the layout springs back at once, and also clears the static margin, which
    // TearDown leaves alone.
    Canvas::setSafeAreaMargin(0.0f);
    expectRect(left->screenRect(), 0, 0, 100, 100);
}

TEST_F(UILayout, RectanglesAt1280x720AreTheReferenceLayoutScaledByTwoThirds) {
    Screen::setSize(1280, 720);
    GameObject* c = canvas();
    // Pinned to the bottom-right corner, 20 and 10 reference pixels in from it.
    RectTransform* corner = rect(c, "Corner", {1, 1}, {1, 1}, {1, 1}, {-20, -10}, {300, 100});
    // A bar stretched along the top, 20 in from each side, 10 down.
    RectTransform* bar = rect(c, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 100});
    // Centred, with a child filling its right half.
    RectTransform* panel = rect(c, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    // With no offset and no size delta the rectangle is exactly the span between its anchors: from
    // 0.5 to 1 of the panel's 600 units, so 300 wide.
    RectTransform* half = rect(panel->gameObject(), "Half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    const float s = 2.0f / 3.0f;
    // The pivot is the element's own bottom-right corner, at (1920 - 20, 1080 - 10) = (1900,
    // 1070). Taking off the 300 x 100 size gives (1600, 970) before scaling.
    expectRect(corner->screenRect(), 1600 * s, 970 * s, 300 * s, 100 * s);
    // Between spread anchors sizeDelta is added to their span: 1920 - 40 = 1880 wide, centred on
    // the middle and therefore 20 in from either side.
    expectRect(bar->screenRect(), 20 * s, 10 * s, 1880 * s, 100 * s);
    expectRect(panel->screenRect(), 660 * s, 390 * s, 600 * s, 300 * s);
    expectRect(half->screenRect(), 960 * s, 390 * s, 300 * s, 300 * s);
    // The Transform is the pivot on the screen.
    Vec3 p = corner->gameObject()->transform().position();
    EXPECT_NEAR(p.x, 1900 * s, 0.01f);
    EXPECT_NEAR(p.y, 1070 * s, 0.01f);
}

TEST_F(UILayout, MovingTheTransformMovesTheAnchoredPositionAndBack) {
    GameObject* c = canvas();
    RectTransform* item = rect(c, "Item", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // Game code drags it under the pointer through its Transform.
    item->gameObject()->transform().setPosition({400, 300, 0});
    // The anchored position is the pivot's distance from the anchor point, here the screen's
    // middle (960, 540), so a pivot at (400, 300) gives (-560, -240).
    EXPECT_NEAR(item->anchoredPosition().x, 400 - 960, 0.01f);
    EXPECT_NEAR(item->anchoredPosition().y, 300 - 540, 0.01f);
    expectRect(item->screenRect(), 350, 250, 100, 100);
    // And back through the anchored position.
    item->setAnchoredPosition({10, 20});
    Vec3 p = item->gameObject()->transform().position();
    EXPECT_NEAR(p.x, 970, 0.01f);
    EXPECT_NEAR(p.y, 560, 0.01f);
}

TEST_F(UILayout, ReparentingKeepsTheScreenPlaceAndACopyStartsWhereItsOriginalIs) {
    GameObject* c = canvas();
    RectTransform* slot = rect(c, "Slot", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    RectTransform* pic =
        rect(slot->gameObject(), "Pic", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // The slot covers 100 to 300 both ways, so its middle is (200, 200) and a 50-pixel picture
    // centred there starts at 175.
    expectRect(pic->screenRect(), 175, 175, 50, 50);

    // The copy is made without a parent, outside any canvas. It gets the original's position here,
    // and setParent with true must then keep that place while working out a new anchored position
    // inside the slot.
    GameObject* copy =
        instantiate(pic->gameObject(), pic->gameObject()->transform().position(), Quat(1, 0, 0, 0), nullptr);
    copy->transform().setParent(slot->gameObject(), true);
    expectRect(copy->getComponent<RectTransform>()->screenRect(), 175, 175, 50, 50);

    pic->gameObject()->transform().setParent(c, true); // lifted to the canvas root, as a drag does
    expectRect(pic->screenRect(), 175, 175, 50, 50);
    // The screen place is unchanged but the anchors now refer to the canvas: the pivot at 200 is
    // measured from 960 instead of the slot's middle.
    EXPECT_NEAR(pic->anchoredPosition().x, 200 - 960, 0.01f);

    // The slot's left edge goes from 100 to 500, so the copy, still its child, moves 400 to the
    // right: 175 becomes 575.
    slot->setAnchoredPosition({500, 100}); // the slot moves; the lifted picture stays, the copy follows
    expectRect(pic->screenRect(), 175, 175, 50, 50);
    expectRect(copy->getComponent<RectTransform>()->screenRect(), 575, 175, 50, 50);
}

TEST_F(UILayout, DrawListOrdersCanvasesBySortingOrderThenHierarchy) {
    GameObject* back = canvas("Back");
    GameObject* front = canvas("Front");
    // Back is created first, so hierarchy order alone would list it first; the higher sorting
    // order must move it behind Front in the list, where it is drawn later and on top.
    back->getComponent<Canvas>()->sortingOrder = 5;
    front->getComponent<Canvas>()->sortingOrder = 1;
    for (GameObject* c : {back, front}) {
        RectTransform* a = rect(c, "A", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        a->gameObject()->addComponent<Image>();
        rect(a->gameObject(), "B", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})
            ->gameObject()
            ->addComponent<Text>();
    }
    std::vector<std::string> order;
    for (const UIDrawItem& d : Canvas::drawList())
        order.push_back(d.object->path());
    // Within a canvas a parent comes before its child, so the text B is drawn over the image A.
    EXPECT_EQ(order, (std::vector<std::string>{"Front/A", "Front/A/B", "Back/A", "Back/A/B"}));
}

TEST_F(UILayout, DrawColourCombinesTintAndNestedGroupAlphas) {
    GameObject* c = canvas();
    RectTransform* outer = rect(c, "Outer", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    outer->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = rect(outer->gameObject(), "Inner", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    inner->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
    auto* img = inner->gameObject()->addComponent<Image>();
    img->color = {1, 0.5f, 1, 0.8f};
    img->tintColor = {0.5f, 1, 1, 1};
    auto list = Canvas::drawList();
    // Outer has a group but nothing to draw, so it adds no item and affects the result through its
    // alpha alone.
    ASSERT_EQ(list.size(), 1u);
    // Colour and tint multiply by channel: red 1 x 0.5 and green 0.5 x 1. Alpha also takes both
    // groups: 0.8 x 1 x 0.5 x 0.5 = 0.2.
    EXPECT_NEAR(list[0].color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(list[0].color.g, 0.5f, 1e-5f);
    EXPECT_NEAR(list[0].color.a, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(CanvasGroup::groupAlpha(inner->gameObject()), 0.25f);
    // From here the inner group's own 0.5 counts and the outer one is left out, so 0.25 becomes
    // 0.5.
    inner->gameObject()->getComponent<CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::groupAlpha(inner->gameObject()), 0.5f);
}

TEST_F(UILayout, SceneDataPlacesElementsAndDumpsTheirFields) {
    ASSERT_TRUE(Engine::get().loadSceneNow(SWITCHYARD_TEST_DIR "/engine/fixtures/ui/layout_scene.json"));
    GameObject* box = GameObject::find("Canvas/Box");
    ASSERT_TRUE(box);
    expectRect(uiScreenRect(box), 30, 40, 10, 20);
    auto* img = box->getComponent<Image>();
    EXPECT_EQ(img->type, ImageType::Filled);
    EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
    Json dumped = SceneIO::dumpObject(box);
    // Components are picked by their place in the dump, the RectTransform first and the Image
    // second, so reordering them in the fixture scene breaks these checks.
    Json fields = dumped["components"][0]["fields"];
    EXPECT_EQ(fields["anchoredPosition"], Json::parse("[30.0, 40.0]"));
    // Enums are dumped by name, not by number.
    EXPECT_EQ(dumped["components"][1]["fields"]["fillMethod"], "Radial360");
    EXPECT_NEAR(dumped["position"][0].get<float>(), 30, 1e-4);
}

} // namespace
