/*
 * Feeds synthetic pointer, text and key input to the engine and checks which UI or world objects
 * react, in what order and with what data. Small logging components append a line per callback to
 * one shared journal, and the tests compare that journal with an expected list. A test builds
 * boxes under the fixture's canvas, attaches loggers or widgets, runs a frame, then sends input
 * through helpers that push an event and run another frame to deliver it. Engine and journal are
 * both process-wide, so the fixture resets them before a test starts.
 */
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The one log shared by the components below. The static is created on first use and outlives a
// test, so SetUp has to clear it; tests also clear it between phases to compare only the newest
// lines.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Records every pointer event it gets, with what the event data names.
class UIEventLog : public Component, public PointerHandler {
  public:
    void OnPointerDown(const PointerEventData&) override { note("down"); }
    void OnPointerUp(const PointerEventData&) override { note("up"); }
    void OnPointerClick(const PointerEventData&) override { note("click"); }
    void OnPointerEnter(const PointerEventData&) override { note("enter"); }
    void OnPointerExit(const PointerEventData&) override { note("exit"); }
    // Writes "<object name> <event>", for example "Top click". The name is that of the object
    // holding this component, so after bubbling it shows who handled the event, not what was hit.
    void note(const std::string& what) { journal().push_back(gameObject()->name() + " " + what); }
};
SY_COMPONENT(UIEventLog);

// Only clicks: everything else bubbles past it.
class UIClickLog : public Component, public PointerHandler {
  public:
    void OnPointerClick(const PointerEventData& e) override {
        // Logs two objects: the one that handles the click and the one the press first hit. They
        // differ when the click bubbled, as in "Button click from Label".
        journal().push_back(gameObject()->name() + " click from " +
                            (e.rawPointerPress ? e.rawPointerPress->name() : "?"));
    }
};
SY_COMPONENT(UIClickLog);

// A palette picture: lifts itself to the canvas and lets rays through while dragged, as the builder does.
class UIDragItem : public Component, public PointerHandler {
  public:
    Vec2 lastPosition{0.0f};
    void OnBeginDrag(const PointerEventData& e) override {
        // Logged before the group and the parent change below, so the line shows what lay under
        // the pointer when the drag began.
        journal().push_back("begin drag " + std::string(e.pointerDrag ? e.pointerDrag->name() : "none") +
                            " over " + (e.pointerEnter ? e.pointerEnter->name() : "none"));
        // With blocksRaycasts off the picture no longer hides what is beneath it. Clearing
        // letRaysThrough skips this step, which lets a test show the picture covering its own drop
        // target.
        if (letRaysThrough) getComponent<CanvasGroup>()->blocksRaycasts = false;
        transform().setParent(gameObject()->root(), true);
    }
    void OnDrag(const PointerEventData& e) override {
        // The pivot lands on the pointer. For pictures made by box() that is the top-left corner,
        // so the picture still covers the pointer and would be hit by its ray if it blocked rays.
        transform().setPosition(Vec3(e.position, 0.0f));
        lastPosition = e.position;
    }
    void OnEndDrag(const PointerEventData& e) override {
        // Restored whatever letRaysThrough says, so the picture can be pressed and dragged again.
        // The group is used without a null check: an object with this component needs a
        // CanvasGroup before its drag ends.
        getComponent<CanvasGroup>()->blocksRaycasts = true;
        journal().push_back("end drag over " + std::string(e.pointerEnter ? e.pointerEnter->name() : "none"));
    }
    bool letRaysThrough = true;
};
SY_COMPONENT(UIDragItem);

// Logs the object that handled the drop and the one that was dragged. The handler may be an
// ancestor of what lies under the pointer, which OnEndDrag reports separately.
class UIDropLog : public Component, public PointerHandler {
  public:
    void OnDrop(const PointerEventData& e) override {
        journal().push_back(gameObject()->name() + " got drop of " +
                            (e.pointerDrag ? e.pointerDrag->name() : "none"));
    }
};
SY_COMPONENT(UIDropLog);

// What bindings call: handlers with each kind of argument.
class UIReceiver : public Component {
  public:
    void takeInt(int v) { journal().push_back("int " + std::to_string(v)); }
    // std::to_string prints a float with six decimals, so 0.5 is journalled as "float 0.500000"
    // and the expected strings have to match that.
    void takeFloat(float v) { journal().push_back("float " + std::to_string(v)); }
    void takeString(std::string s) { journal().push_back("string " + s); }
    void takeBool(bool b) { journal().push_back(b ? "bool true" : "bool false"); }
    void takeObject(GameObject* g) { journal().push_back("object " + std::string(g ? g->name() : "none")); }
    void takeNothing() { journal().push_back("nothing"); }
    // Registers the methods under the names that bindings carry as plain strings. The compiler
    // does not check a binding's string against these, so renaming one here means changing the
    // tests that use it.
    static void declare(TypeBuilder<UIReceiver>& t) {
        t.handler("takeInt", &UIReceiver::takeInt)
            .handler("takeFloat", &UIReceiver::takeFloat)
            .handler("takeString", &UIReceiver::takeString)
            .handler("takeBool", &UIReceiver::takeBool)
            .handler("takeObject", &UIReceiver::takeObject)
            .handler("takeNothing", &UIReceiver::takeNothing);
    }
};
SY_COMPONENT(UIReceiver);

// A world object that records presses on its collider.
class UIMouseLog : public Component {
  public:
    // These two override Component itself, as the class does not derive from PointerHandler: world
    // presses arrive by a different route from UI pointer events.
    void OnMouseDown() override { journal().push_back(gameObject()->name() + " mouse down"); }
    void OnMouseUp() override { journal().push_back(gameObject()->name() + " mouse up"); }
};
SY_COMPONENT(UIMouseLog);

// Gives each test a freshly reset engine, an empty journal and a bare canvas, plus helpers to
// place boxes and play input one event at a time.
class UIEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first because the canvas is created in the engine afterwards. The screen
        // size is fixed too, since the tests use hard-coded pixel positions.
        Engine::get().reset();
        Screen::setSize(1920, 1080);
        journal().clear();
        canvas = GameObject::create("Canvas");
        canvas->addComponent<Canvas>();
    }
    void TearDown() override { Engine::get().reset(); }

    // A box of the given screen rectangle (the canvas is 1920 x 1080 at scale 1), with an image.
    static GameObject* box(GameObject* parent, const char* name, Rect r, bool image = true) {
        // The parent must not be null and must already be in place, because its screen rectangle
        // is read once, here, to work out the child's offset.
        GameObject* go = GameObject::create(name, parent);
        auto* rt = go->addComponent<RectTransform>();
        // Anchors and pivot at zero tie the box to its parent's top-left corner, so the anchored
        // position is a plain pixel offset from there.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = r.size();
        Rect p = parent->getComponent<RectTransform>() ? parent->getComponent<RectTransform>()->screenRect()
                                                       : Rect{};
        // Turns the screen position into one relative to the parent: Top at (200, 200) inside
        // Middle at (150, 150) gets (50, 50).
        rt->setAnchoredPosition({r.x - p.x, r.y - p.y});
        // The image is what lets a plain box catch rays. Boxes made without one are pure layout,
        // or get a Text that catches rays instead.
        if (image) go->addComponent<Image>();
        return go;
    }
    static void frame() { Engine::get().frame(1.0 / 60); }
    // One event per frame: the event is queued and the frame delivers it, so hover, press and drag
    // state are up to date before the next event or check.
    static void pointer(PointerAction a, Vec2 p) {
        Input::pushPointer(a, p);
        frame();
    }
    // Sends no Move beforehand, so the press itself also brings the pointer onto the element: a
    // UIEventLog writes "enter" before "down".
    static void click(Vec2 p) {
        pointer(PointerAction::Down, p);
        pointer(PointerAction::Up, p);
    }
    // Returns the matching journal lines in order. It is a substring search over the whole line,
    // object name included, so a box whose name contained the word would match as well.
    static std::vector<std::string> only(const std::string& word) {
        std::vector<std::string> out;
        for (auto& s : journal())
            if (s.find(word) != std::string::npos) out.push_back(s);
        return out;
    }

    GameObject* canvas = nullptr;
};

TEST_F(UIEvents, OnlyTheTopmostRayCatcherOfAStackGetsTheClick) {
    GameObject* bottom = box(canvas, "Bottom", {100, 100, 400, 400});
    GameObject* middle = box(canvas, "Middle", {150, 150, 300, 300});
    // Top is a child of Middle, and both log clicks. The single expected line therefore also
    // proves that an event stops at the first handler instead of going on to the parent.
    GameObject* top = box(middle, "Top", {200, 200, 200, 200});
    GameObject* glass = box(canvas, "Glass", {0, 0, 800, 800}); // drawn last, but lets rays through
    glass->getComponent<Image>()->raycastTarget = false;
    for (GameObject* g : {bottom, middle, top, glass})
        g->addComponent<UIEventLog>();
    frame();

    click({300, 300});
    EXPECT_EQ(only("click"), (std::vector<std::string>{"Top click"}));
    // The list runs from front to back: the child before its parent, the later sibling before the
    // earlier one. Glass is absent because its image is no raycast target.
    EXPECT_EQ(EventSystem::raycastAllUI({300, 300}), (std::vector<GameObject*>{top, middle, bottom}));

    journal().clear();
    // Middle spans 150 to 450 and Top 200 to 400 on both axes, so 160 misses Top. Bottom is also
    // under the point, but behind Middle.
    click({160, 160}); // outside Top, inside Middle
    EXPECT_EQ(only("click"), (std::vector<std::string>{"Middle click"}));
}

TEST_F(UIEvents, AnEventBubblesToTheNearestAncestorThatHandlesIt) {
    GameObject* button = box(canvas, "Button", {100, 100, 200, 100});
    GameObject* label = box(button, "Label", {120, 120, 100, 50}, false);
    label->addComponent<Text>()->text = "Press";
    button->addComponent<UIClickLog>();
    label->addComponent<UIEventLog>()->setEnabled(false); // a disabled handler takes nothing
    frame();
    // The point is inside Label, whose Text catches the ray. The click passes Label's disabled
    // logger and reaches Button, while rawPointerPress still names Label.
    click({150, 140});
    EXPECT_EQ(journal(), (std::vector<std::string>{"Button click from Label"}));
}

TEST_F(UIEvents, PressAndReleaseOnDifferentButtonsClicksNeither) {
    GameObject* a = box(canvas, "A", {0, 0, 100, 100});
    GameObject* b = box(canvas, "B", {200, 0, 100, 100});
    a->addComponent<UIClickLog>();
    b->addComponent<UIClickLog>();
    frame();
    // Press on A (0 to 100) and release on B (200 to 300), with a move between them so that B is
    // already under the pointer when the release comes.
    pointer(PointerAction::Down, {50, 50});
    pointer(PointerAction::Move, {250, 50});
    pointer(PointerAction::Up, {250, 50});
    EXPECT_TRUE(only("click").empty());
}

TEST_F(UIEvents, EnterAndExitFollowThePointerAcrossNestedElements) {
    GameObject* panel = box(canvas, "Panel", {0, 0, 400, 400});
    GameObject* knob = box(panel, "Knob", {100, 100, 50, 50});
    panel->addComponent<UIEventLog>();
    knob->addComponent<UIEventLog>();
    frame();
    pointer(PointerAction::Move, {10, 10});
    pointer(PointerAction::Move, {120, 120}); // into the child: the panel is not left
    pointer(PointerAction::Move, {10, 10});
    pointer(PointerAction::Move, {900, 900});
    // One line per move. Going into Knob adds no "Panel exit", and coming back adds no second
    // "Panel enter", because the pointer counts as inside Panel while it is over its child.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Panel enter", "Knob enter", "Knob exit", "Panel exit"}));
}

TEST_F(UIEvents, DragAndDropReportsTheObjectUnderThePointerAtTheDrop) {
    GameObject* palette = box(canvas, "Palette", {0, 0, 300, 1080});
    GameObject* pic = box(palette, "propImage", {50, 50, 100, 100});
    pic->addComponent<CanvasGroup>();
    pic->addComponent<UIDragItem>();
    GameObject* cell = box(canvas, "base(4)", {800, 400, 120, 120});
    cell->addComponent<UIDropLog>();
    frame();

    pointer(PointerAction::Down, {100, 100});
    // A 10 pixel move is enough to start the drag. The point is still inside the picture (50 to
    // 150), which is why the begin line says "over propImage".
    pointer(PointerAction::Move, {110, 100}); // just past the threshold, still over the picture
    // Eight steps, x = 150, 250 and so on up to 850, at the height of the cell. The last is
    // already inside the cell, which spans 800 to 920.
    for (float x = 150; x <= 860; x += 100)
        pointer(PointerAction::Move, {x, 460});
    pointer(PointerAction::Move, {860, 460});
    EXPECT_EQ(EventSystem::draggedObject(), pic);
    pointer(PointerAction::Up, {860, 460});

    // The drop is reported before the drag ends. OnEndDrag makes the picture block rays again, yet
    // it still names the cell as the object under the pointer.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"begin drag propImage over propImage",
                                        "base(4) got drop of propImage", "end drag over base(4)"}));
    // The drag began under Palette; OnBeginDrag moved the picture to its root, the canvas, and the
    // drop does not put it back.
    EXPECT_EQ(pic->parent(), canvas);
    Rect r = uiScreenRect(pic); // its pivot (top-left) followed the pointer
    EXPECT_NEAR(r.x, 860, 0.01f);
    EXPECT_NEAR(r.y, 460, 0.01f);
    EXPECT_EQ(EventSystem::draggedObject(), nullptr);
}

TEST_F(UIEvents, ADraggedItemThatKeepsBlockingRaysHidesTheCellBeneathIt) {
    GameObject* palette = box(canvas, "Palette", {0, 0, 300, 1080});
    GameObject* pic = box(palette, "propImage", {50, 50, 100, 100});
    pic->addComponent<CanvasGroup>();
    pic->addComponent<UIDragItem>()->letRaysThrough = false;
    GameObject* cell = box(canvas, "base(4)", {800, 400, 120, 120});
    cell->addComponent<UIDropLog>();
    frame();
    pointer(PointerAction::Down, {100, 100});
    pointer(PointerAction::Move, {500, 300});
    pointer(PointerAction::Move, {860, 460});
    pointer(PointerAction::Up, {860, 460});
    // The picture's corner is on the pointer and its rays are blocked, so it is itself the object
    // under the release. The cell is its sibling, not its ancestor, so a drop bubbling up from the
    // picture cannot reach it.
    EXPECT_EQ(journal().back(), "end drag over propImage");
    EXPECT_TRUE(only("got drop").empty());
}

TEST_F(UIEvents, ADragEndingOverNoUIDropsOnTheWorldObjectUnderTheCameraRay) {
    // The builder's grid cells are world objects with 2D colliders; palette pictures are UI.
    GameObject* camGo = GameObject::create("CameraGrid");
    auto* cam = camGo->addComponent<Camera>();
    cam->orthographic = true;
    camGo->transform().setLocalPosition({0, 0, -10});
    GameObject* grid = GameObject::create("grid");
    grid->addComponent<UIDropLog>(); // the drop bubbles up the world hierarchy like any event
    GameObject* cell = GameObject::create("base(7)", grid);
    cell->transform().setLocalPosition({2, 0, 0});
    cell->addComponent<BoxCollider2D>();
    GameObject* pic = box(canvas, "propImage", {50, 50, 100, 100});
    pic->addComponent<CanvasGroup>();
    pic->addComponent<UIDragItem>();
    frame();
    // The world points are projected to pixels through the same camera, so the test needs no
    // assumption about how many pixels a world unit covers.
    const Vec2 onCell = Vec2(cam->worldToScreenPoint({2, 0, 0}));
    const Vec2 onNothing = Vec2(cam->worldToScreenPoint({-3, 0, 0}));
    // Plays one whole drag of the picture and leaves just its lines in the journal. The start is
    // measured anew on each call because the drag before it left the picture somewhere else.
    auto dragPicture = [&](Vec2 to) {
        journal().clear();
        Vec2 from = uiScreenRect(pic).center();
        pointer(PointerAction::Down, from);
        pointer(PointerAction::Move, from + Vec2(12, 0)); // the drag begins over the picture
        // Moves in quarters of the way. At i = 4 the factor is 1, so the pointer is already at the
        // target before the release is sent there.
        for (int i = 1; i <= 4; ++i)
            pointer(PointerAction::Move, from + (to - from) * (i / 4.0f));
        pointer(PointerAction::Up, to);
    };

    dragPicture(onCell);
    // The two lines name different objects on purpose: grid holds the drop handler, while base(7),
    // its child, is what the ray hit.
    EXPECT_EQ(journal(), (std::vector<std::string>{"begin drag propImage over propImage",
                                                   "grid got drop of propImage", "end drag over base(7)"}));
    dragPicture(onNothing);
    // With neither UI nor a collider under the release no drop is sent, but the drag still ends
    // and reports "none".
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"begin drag propImage over propImage", "end drag over none"}));

    // UI over the cell takes the drop, as it would take a press.
    GameObject* overlay = box(canvas, "Overlay", {onCell.x - 50, onCell.y - 50, 100, 100});
    overlay->addComponent<UIDropLog>();
    frame();
    dragPicture(onCell);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"begin drag propImage over propImage",
                                        "Overlay got drop of propImage", "end drag over Overlay"}));
}

TEST_F(UIEvents, ADragCancelsTheClick) {
    GameObject* list = box(canvas, "List", {0, 0, 500, 500});
    list->addComponent<UIDragItem>();
    // UIDragItem fetches this group when a drag begins and ends, so it has to be there before the
    // first drag, though not before the component itself.
    list->addComponent<CanvasGroup>();
    GameObject* item = box(list, "Item", {0, 0, 500, 100});
    item->addComponent<UIClickLog>();
    frame();
    pointer(PointerAction::Down, {50, 50});
    // The move is 5 pixels, too short to start a drag, so the release still counts as a click on
    // Item.
    pointer(PointerAction::Move, {50, 55}); // under the threshold: still a click
    pointer(PointerAction::Up, {50, 55});
    EXPECT_EQ(only("click"), (std::vector<std::string>{"Item click from Item"}));
    journal().clear();
    pointer(PointerAction::Down, {50, 50});
    // 40 pixels starts a drag. Item has no drag handler, so the drag goes up to List, and the
    // click Item would have had is dropped.
    pointer(PointerAction::Move, {50, 90});
    pointer(PointerAction::Up, {50, 90});
    EXPECT_TRUE(only("click").empty());
    EXPECT_EQ(only("begin drag").size(), 1u);
}

TEST_F(UIEvents, ButtonBindingsCallHandlersWithTheirArguments) {
    GameObject* controller = GameObject::create("GameController");
    controller->addComponent<UIReceiver>();
    GameObject* go = box(canvas, "ButtonPlay", {0, 0, 200, 100});
    auto* button = go->addComponent<Button>();
    // Bindings are appended, and one click runs them in that order. passSelf sends the button's
    // own object in place of the stored argument, so takeObject receives ButtonPlay although its
    // argument is none.
    auto bind = [&](const char* op, UIArgument arg, bool passSelf = false) {
        UIBinding b;
        b.target = controller;
        b.operation = op;
        b.argument = arg;
        b.passSelf = passSelf;
        button->onClick.push_back(b);
    };
    bind("takeInt", UIArgument::of(3));
    bind("takeFloat", UIArgument::of(0.5f));
    bind("takeString", UIArgument::of(std::string("yard")));
    bind("takeBool", UIArgument::of(true));
    bind("takeObject", UIArgument::none(), true);
    bind("takeNothing", UIArgument::none());
    frame();
    click({100, 50});
    EXPECT_EQ(journal(), (std::vector<std::string>{"int 3", "float 0.500000", "string yard", "bool true",
                                                   "object ButtonPlay", "nothing"}));

    journal().clear();
    // Clearing the flag acts on the next click, and none of the six bindings runs.
    button->interactable = false;
    click({100, 50});
    EXPECT_TRUE(journal().empty());
}

TEST_F(UIEvents, ABindingToADestroyedTargetIsLoggedAndSkipped) {
    GameObject* controller = GameObject::create("GameController");
    controller->addComponent<UIReceiver>();
    GameObject* go = box(canvas, "ButtonPlay", {0, 0, 200, 100});
    auto* button = go->addComponent<Button>();
    // The fields in order are target, operation, argument, passSelf and a last flag that passes
    // the widget's new value. The binding is made while the controller still exists, and the
    // controller is destroyed afterwards.
    button->onClick.push_back({controller, "takeInt", UIArgument::of(1), false, false});
    destroy(controller);
    frame();
    // Capturing starts after the frame that follows the destruction, so the message found below
    // comes from the click.
    LogCapture cap;
    click({100, 50});
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(cap.contains("target object is missing"));
}

TEST_F(UIEvents, ASliderBindingPassesTheSliderItselfOrItsValue) {
    GameObject* controller = GameObject::create("GameController");
    controller->addComponent<UIReceiver>();
    GameObject* go = box(canvas, "SliderCameraZoom", {100, 500, 1000, 40});
    auto* slider = go->addComponent<Slider>();
    slider->minValue = 10;
    slider->maxValue = 110;
    // Neither binding carries an argument of its own. The first passes the slider's object, the
    // second the new value, and they run in that order.
    slider->onValueChanged.push_back({controller, "takeObject", {}, true, false});
    slider->onValueChanged.push_back({controller, "takeFloat", {}, false, true});
    frame();

    // The track runs from x = 100 to 1100, so 600 is half way: 10 + 0.5 * (110 - 10) = 60.
    click({600, 520}); // the middle of the track
    EXPECT_FLOAT_EQ(slider->value(), 60);
    EXPECT_EQ(journal(), (std::vector<std::string>{"object SliderCameraZoom", "float 60.000000"}));

    journal().clear();
    slider->setValue(60); // no change, no call
    EXPECT_TRUE(journal().empty());
    // Values beyond the range are clamped, so 500 ends as maxValue, 110.
    slider->setValue(500);
    EXPECT_FLOAT_EQ(slider->value(), 110);
}

TEST_F(UIEvents, DraggingASliderFollowsThePointerAlongItsDirection) {
    struct Case {
        SliderDirection direction;
        bool wholeNumbers;
        Vec2 to;
        float value;
    } cases[] = {
        {SliderDirection::LeftToRight, false, {350, 50}, 0.25f},
        {SliderDirection::RightToLeft, false, {350, 50}, 0.75f},
        {SliderDirection::LeftToRight, true, {350, 50}, 0.0f},
        {SliderDirection::TopToBottom, false, {150, 80}, 0.8f},
        {SliderDirection::BottomToTop, false, {150, 80}, 0.2f},
        {SliderDirection::LeftToRight, false, {-500, 50}, 0.0f},
    };
    GameObject* go = box(canvas, "Slider", {300, 40, 200, 50});
    auto* slider = go->addComponent<Slider>();
    frame();
    for (const Case& c : cases) {
        slider->direction = c.direction;
        slider->wholeNumbers = c.wholeNumbers;
        slider->setValueWithoutNotify(0.5f);
        // The press is at the exact centre of the slider, half way along in all four directions,
        // so the final value has to come from the move that follows.
        pointer(PointerAction::Down, {400, 65});
        pointer(PointerAction::Move, c.to);
        pointer(PointerAction::Up, c.to);
        // The direction is printed as a number on failure, to help tell which row of the table
        // went wrong.
        EXPECT_NEAR(slider->value(), c.value, 1e-4f) << static_cast<int>(c.direction);
    }
}

TEST_F(UIEvents, ASliderPlacesItsHandleAndFillAtTheValue) {
    GameObject* go = box(canvas, "Slider", {0, 0, 400, 40});
    auto* slider = go->addComponent<Slider>();
    GameObject* area = box(go, "Handle Slide Area", {0, 0, 400, 40}, false);
    GameObject* handle = box(area, "Handle", {0, 0, 20, 40});
    GameObject* fill = box(go, "Fill", {0, 0, 400, 40});
    // Both parts are connected before setValue, which moves their anchors at once; no frame is run
    // before the checks.
    slider->handleRect = handle->getComponent<RectTransform>();
    slider->fillRect = fill->getComponent<RectTransform>();
    slider->setValue(0.75f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMin.x, 0.0f);
}

TEST_F(UIEvents, AScrollbarHandleCoversItsSizeAndThePointerHoldsItsMiddle) {
    GameObject* go = box(canvas, "leftRight_scroll", {0, 0, 1000, 40});
    auto* bar = go->addComponent<Scrollbar>();
    bar->size = 0.2f;
    GameObject* area = box(go, "Sliding Area", {0, 0, 1000, 40}, false);
    GameObject* handle = box(area, "Handle", {0, 0, 200, 40});
    bar->handleRect = handle->getComponent<RectTransform>();
    bar->setValue(0.5f);
    // The handle's left edge is value * (1 - size) = 0.5 * 0.8 = 0.4, and its right edge is size
    // further on, at 0.6.
    EXPECT_FLOAT_EQ(bar->handleRect->anchorMin.x, 0.4f);
    EXPECT_FLOAT_EQ(bar->handleRect->anchorMax.x, 0.6f);
    frame();
    // The pointer gives the middle: 0.9 less half the size is a left edge of 0.8, and 0.8 / (1 -
    // 0.2) = 1. In the same way 100 gives a left edge of 0 and the value 0.
    click({900, 20}); // the handle's middle at 900 of 1000: as far right as it goes
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    click({100, 20});
    EXPECT_FLOAT_EQ(bar->value(), 0.0f);
}

TEST_F(UIEvents, ToggleFlipsOnClickAndShowsItsCheckMark) {
    GameObject* controller = GameObject::create("GameController");
    controller->addComponent<UIReceiver>();
    GameObject* go = box(canvas, "Toggle", {0, 0, 50, 50});
    auto* toggle = go->addComponent<Toggle>();
    GameObject* mark = box(go, "Checkmark", {10, 10, 30, 30});
    toggle->graphic = mark->getComponent<Image>();
    toggle->onValueChanged.push_back({controller, "takeBool", {}, false, true});
    frame();
    // The check mark's image covers this point, so the click lands on the mark and bubbles up to
    // the toggle. The toggle starts on, so the first click turns it off.
    click({25, 25});
    EXPECT_FALSE(toggle->isOn());
    // The mark is hidden through its alpha, not by deactivating its object.
    EXPECT_FLOAT_EQ(mark->getComponent<Image>()->tintColor.a, 0.0f);
    click({25, 25});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(journal(), (std::vector<std::string>{"bool false", "bool true"}));
}

TEST_F(UIEvents, ButtonTintFollowsHoverPressAndInteractable) {
    GameObject* go = box(canvas, "Button", {0, 0, 100, 100});
    auto* button = go->addComponent<Button>();
    auto* img = go->getComponent<Image>();
    frame();
    // The tint is compared exactly after a single frame in each state, so a colour that faded in
    // over several frames would fail here.
    EXPECT_EQ(img->tintColor, button->normalColor);
    pointer(PointerAction::Move, {50, 50});
    EXPECT_EQ(img->tintColor, button->highlightedColor);
    pointer(PointerAction::Down, {50, 50});
    EXPECT_EQ(img->tintColor, button->pressedColor);
    pointer(PointerAction::Up, {50, 50});
    // The button's own interactable flag is left alone: the group on the same object is enough to
    // disable it. The pointer is still over the button, so the disabled colour also wins over the
    // highlight.
    go->addComponent<CanvasGroup>()->interactable = false;
    frame();
    EXPECT_EQ(img->tintColor, button->disabledColor);
    EXPECT_FALSE(button->isInteractable());
}

TEST_F(UIEvents, AnInputFieldTakesTypedTextWhileFocusedUpToItsLimit) {
    GameObject* go = box(canvas, "InputFieldTrackName", {0, 0, 400, 60});
    auto* field = go->addComponent<InputField>();
    GameObject* label = box(go, "Text", {0, 0, 400, 60}, false);
    field->textComponent = label->addComponent<Text>();
    field->characterLimit = 6;
    frame();
    // Text that arrives while the field has no focus is lost, not kept for later.
    Input::pushText("ignored");
    frame();
    EXPECT_EQ(field->text(), "");

    click({200, 30});
    EXPECT_TRUE(field->isFocused());
    // Text and keys queued for one frame are applied in the order pushed. The line break adds
    // nothing, so Backspace removes the "d" and leaves "yär"; then "ds 12345" is cut after "ds "
    // by the limit of 6.
    Input::pushText("yärd\n");
    Input::pushKey(Key::Backspace, true);
    Input::pushKey(Key::Backspace, false);
    Input::pushText("ds 12345");
    frame();
    EXPECT_EQ(field->text(), "yärds ");
    // Limit and caret count characters, not bytes: "yärds " has 6 characters but takes 7 bytes in
    // UTF-8, where "ä" needs two.
    EXPECT_EQ(field->caretPosition(), 6);
    EXPECT_EQ(label->getComponent<Text>()->text, "yärds ");

    click({1000, 1000}); // a press elsewhere ends the edit
    EXPECT_FALSE(field->isFocused());
    Input::pushText("x");
    frame();
    EXPECT_EQ(field->text(), "yärds ");
}

TEST_F(UIEvents, AScrollViewMovesItsContentWithinBounds) {
    GameObject* view = box(canvas, "Scroll View", {100, 100, 300, 200});
    view->addComponent<RectMask2D>();
    auto* scroll = view->addComponent<ScrollRect>();
    GameObject* content = box(view, "Content", {100, 100, 300, 600}, false);
    GameObject* row = box(content, "Row5", {100, 600, 300, 100});
    row->addComponent<UIClickLog>();
    scroll->content = content->getComponent<RectTransform>();
    scroll->horizontal = false;
    frame();
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);
    // Row5 lies at y 600 to 700, so the point is inside its rectangle, but the view and its mask
    // end at y = 300.
    click({200, 650}); // below the view: clipped away
    EXPECT_TRUE(journal().empty());

    pointer(PointerAction::Down, {200, 250});
    pointer(PointerAction::Move, {200, 150});
    pointer(PointerAction::Move, {200, -500}); // far past the end: stops at the bottom
    pointer(PointerAction::Up, {200, -500});
    // The content is 600 high in a view of 200, so it can travel 400 at most. The pointer went up
    // 750 in all, and the content's top stops at 100 - 400 = -300.
    EXPECT_NEAR(uiScreenRect(content).y, 100 - 400, 0.01f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.0f, 1e-4f);
    // Moved up by 400, Row5 now spans y 200 to 300. The journal holds this click alone, so the
    // drag before it caused none.
    click({200, 250}); // Row5 is now in view
    EXPECT_EQ(journal(), (std::vector<std::string>{"Row5 click from Row5"}));
}

TEST_F(UIEvents, EventTriggerBindsPointerDownAndUp) {
    GameObject* controller = GameObject::create("GameController");
    controller->addComponent<UIReceiver>();
    GameObject* horn = box(canvas, "Horn", {0, 0, 100, 100});
    auto* trigger = horn->addComponent<EventTrigger>();
    trigger->pointerDown.push_back(
        {controller, "takeString", UIArgument::of(std::string("horn on")), false, false});
    trigger->pointerUp.push_back(
        {controller, "takeString", UIArgument::of(std::string("horn off")), false, false});
    horn->addComponent<UIClickLog>(); // a trigger without click bindings leaves clicks to others
    frame();
    click({50, 50});
    // The release bindings run before the click is sent, although both come from the same pointer
    // event.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"string horn on", "string horn off", "Horn click from Horn"}));
}

TEST_F(UIEvents, APressOnNoUIGoesToTheWorldObjectUnderTheCameraRay) {
    GameObject* camGo = GameObject::create("Main Camera");
    camGo->setTag("MainCamera");
    auto* cam = camGo->addComponent<Camera>();
    camGo->transform().setLocalPosition({0, 0, -10});
    GameObject* cellA = GameObject::create("base(1)");
    cellA->transform().setLocalPosition({-2, 0, 0});
    cellA->addComponent<BoxCollider>();
    cellA->addComponent<UIMouseLog>();
    GameObject* cellB = GameObject::create("base(2)");
    cellB->transform().setLocalPosition({2, 0, 0});
    cellB->addComponent<BoxCollider>();
    cellB->addComponent<UIMouseLog>();
    GameObject* overlay = box(canvas, "Overlay", {0, 0, 200, 200});
    frame();

    Vec2 onB = Vec2(cam->worldToScreenPoint({2, 0, 0}));
    pointer(PointerAction::Down, onB);
    EXPECT_EQ(EventSystem::worldPressedObject(), cellB);
    pointer(PointerAction::Up, Vec2(cam->worldToScreenPoint({-2, 0, 0}))); // released elsewhere: still B's
    EXPECT_EQ(journal(), (std::vector<std::string>{"base(2) mouse down", "base(2) mouse up"}));

    // The overlay covers cell A on the screen: it takes the press.
    overlay->getComponent<RectTransform>()->setAnchoredPosition(Vec2(cam->worldToScreenPoint({-2, 0, 0})) -
                                                                Vec2(100));
    journal().clear();
    click(Vec2(cam->worldToScreenPoint({-2, 0, 0})));
    // The overlay has an image but no handler at all. Being hit is enough to keep the press from
    // the world object behind it.
    EXPECT_TRUE(journal().empty());
}

TEST_F(UIEvents, TheHighestCameraWithAHitTakesTheWorldPress) {
    // The grid camera draws over the 3D view; its cells win where both cameras see something.
    GameObject* mainGo = GameObject::create("Main Camera");
    mainGo->addComponent<Camera>()->depth = 0;
    mainGo->transform().setLocalPosition({0, 0, -10});
    GameObject* gridGo = GameObject::create("cameraSettings");
    auto* grid = gridGo->addComponent<Camera>();
    grid->depth = 1;
    grid->orthographic = true;
    grid->clearFlags = CameraClearFlags::Nothing;
    // The cameras stand 100 units apart, each in front of its own object, yet both draw to the
    // same screen. The screen centre therefore hits the train through one and the cell through the
    // other.
    gridGo->transform().setLocalPosition({100, 0, -10});
    GameObject* train = GameObject::create("train");
    train->addComponent<BoxCollider>()->setSize({20, 20, 1});
    train->addComponent<UIMouseLog>();
    GameObject* cell = GameObject::create("base(7)");
    cell->transform().setLocalPosition({100, 0, 0});
    cell->addComponent<BoxCollider2D>();
    cell->addComponent<UIMouseLog>();
    frame();
    click({960, 540});
    EXPECT_EQ(journal(), (std::vector<std::string>{"base(7) mouse down", "base(7) mouse up"}));
    journal().clear();
    // When the camera with the higher depth hits nothing, the search goes on to the next one,
    // where the train, 20 units wide, still lies under this point.
    click({100, 100}); // outside the grid cell: the grid camera sees nothing there
    EXPECT_EQ(journal(), (std::vector<std::string>{"train mouse down", "train mouse up"}));
}

TEST_F(UIEvents, AReleaseSentByTheGameEndsAHeldPressAsIfTheFingerWereLifted) {
    GameObject* button = box(canvas, "Fire", {0, 0, 200, 200});
    GameObject* label = box(button, "Label", {20, 20, 100, 50}, false);
    label->addComponent<Text>()->text = "Fire";
    button->addComponent<UIEventLog>();
    frame();

    pointer(PointerAction::Down, {50, 50}); // on the label: the button takes the press
    // An ASSERT, because the checks that follow make sense only while the button holds the press.
    ASSERT_EQ(EventSystem::pressedObject(), button);
    // The return value is the object that handled the release. As this is also the pressed object,
    // the held press ends with it, and the later real release finds nothing to finish.
    EXPECT_EQ(EventSystem::sendPointerUp(button), button);
    EXPECT_EQ(EventSystem::pressedObject(), nullptr);
    // The finger really lifted later over the same button: no second release, no click.
    pointer(PointerAction::Up, {50, 50});
    EXPECT_EQ(journal(), (std::vector<std::string>{"Fire enter", "Fire down", "Fire up"}));

    // Sent to an element below the handler, the release bubbles up to it; nothing is pressed now.
    journal().clear();
    // Returns button, the handler, not the label it was sent to. The release is delivered even
    // without a press, and it adds neither a "down" nor a click.
    EXPECT_EQ(EventSystem::sendPointerUp(label), button);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Fire up"}));

    // A hidden button, or an object nothing handles on the way up, takes nothing.
    journal().clear();
    GameObject* plain = box(canvas, "Plain", {400, 0, 100, 100});
    // The search climbs from Plain to the canvas without meeting a handler and returns null. An
    // inactive button and a null argument give the same result.
    EXPECT_EQ(EventSystem::sendPointerUp(plain), nullptr);
    button->setActive(false);
    EXPECT_EQ(EventSystem::sendPointerUp(button), nullptr);
    EXPECT_EQ(EventSystem::sendPointerUp(nullptr), nullptr);
    EXPECT_TRUE(journal().empty());
}

TEST_F(UIEvents, AReleaseSentToAnotherObjectLeavesTheHeldPressAlone) {
    GameObject* fire = box(canvas, "Fire", {0, 0, 200, 200});
    GameObject* horn = box(canvas, "Horn", {400, 0, 200, 200});
    fire->addComponent<UIEventLog>();
    horn->addComponent<UIEventLog>();
    frame();
    pointer(PointerAction::Down, {450, 50});
    // Fire gets its release although it was never pressed, and Horn stays the pressed object.
    EXPECT_EQ(EventSystem::sendPointerUp(fire), fire);
    EXPECT_EQ(EventSystem::pressedObject(), horn);
    pointer(PointerAction::Up, {450, 50});
    // Horn still gets both its release and its click from the real lift, so the release sent to
    // Fire left the held press complete.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"Horn enter", "Horn down", "Fire up", "Horn up", "Horn click"}));
}

} // namespace
