/*
 * Runs text scripts of player input against a live scene and checks what the widgets and world
 * objects did. A script passes through ScriptRunner, which is polled between engine frames; its
 * commands find their target, press or move the pointer through the event routing, and fail with a
 * log line when the target cannot be reached. The tests then read the widgets, the log or the list
 * of presses that UIScriptCell fills. The last test does the same from outside, by starting the
 * game binary and reading its JSON dump.
 */
#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/PointerReach.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

const char* kWidgets = SWITCHYARD_TEST_DIR "/engine/fixtures/ui/widgets_scene.json";

// A function's static list, so that cells, which hold no link to the test, can record into it. It
// lasts as long as the process, which is why SetUp clears it.
std::vector<std::string>& presses() {
    static std::vector<std::string> p;
    return p;
}

// A grid cell: pressed through the camera ray.
class UIScriptCell : public Component {
  public:
    void OnMouseDown() override { presses().push_back(gameObject()->name() + " down"); }
    void OnMouseUp() override { presses().push_back(gameObject()->name() + " up"); }
};
SY_COMPONENT(UIScriptCell);

class UIScript : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Screen::setSize(1920, 1080);
        presses().clear();
    }
    void TearDown() override { Engine::get().reset(); }

    // Runs a script the way the headless loop does; returns false if a command failed.
    static bool run(const std::string& text, int maxFrames = 600) {
        ScriptRunner r;
        r.loadText(text, "test script");
        // The runner is polled before the frame, so input given by a command is handled in the
        // frame that follows. Failure is looked at first, so a script that has failed is not
        // reported as finished. A script still running after maxFrames, 10 seconds of engine time
        // by default, is a test failure of its own and not just a false result.
        for (int i = 0; i < maxFrames; ++i) {
            r.poll();
            if (r.failed()) return false;
            if (r.finished()) return true;
            Engine::get().frame(1.0 / 60);
        }
        ADD_FAILURE() << "script did not finish";
        return false;
    }
    // Returns void because ASSERT_TRUE needs that. The frame after loading lets the scene run once
    // before a script touches it.
    static void loadWidgets() {
        ASSERT_TRUE(Engine::get().loadSceneNow(kWidgets));
        Engine::get().frame(1.0 / 60);
    }
    // Gives null both when the path finds no object and when the object lacks the component.
    template <typename T> static T* find(const char* path) {
        GameObject* go = GameObject::find(path);
        return go ? go->getComponent<T>() : nullptr;
    }
};

TEST_F(UIScript, TypeClicksTheFieldAndTypesAtItsCaret) {
    loadWidgets();
    auto* field = find<InputField>("Canvas/NameField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(run("type Canvas/NameField my yard\n"));
    EXPECT_EQ(field->text(), "my yard");
    EXPECT_EQ(find<Text>("Canvas/NameField/Text")->text, "my yard");
    // Backspace takes the d and leaves "my yar", 6 characters. Of the text typed next, 6 more fit,
    // "D 2 an", and the rest is dropped.
    ASSERT_TRUE(run("key down Backspace\nkey up Backspace\ntype Canvas/NameField D 2 and much more\n"));
    EXPECT_EQ(field->text(), "my yarD 2 an"); // cut at the 12-character limit
}

TEST_F(UIScript, ClickRunsTheButtonsBindingsOverTwoFrames) {
    loadWidgets();
    // A press and release in the same frame would leave the difference below 2.
    long long before = Time::frameCount();
    ASSERT_TRUE(run("click Canvas/ButtonName\n"));
    EXPECT_EQ(find<InputField>("Canvas/NameField")->text(), "yard");
    EXPECT_GE(Time::frameCount() - before, 2); // down and up in frames of their own
}

TEST_F(UIScript, SliderSetsTheValueAndItsBindingsFollow) {
    loadWidgets();
    ASSERT_TRUE(run("slider Canvas/Volume 6.6\n"));
    EXPECT_FLOAT_EQ(find<Slider>("Canvas/Volume")->value(), 7); // whole numbers
    EXPECT_FLOAT_EQ(find<Slider>("Canvas/Mirror")->value(), 7);
    // The space in the name is deliberate: the command must take the last word as the value and
    // the words before it as the path.
    GameObject* zoom = GameObject::create("Zoom Slider", GameObject::find("Canvas"));
    zoom->addComponent<RectTransform>();
    auto* bar = zoom->addComponent<Scrollbar>();
    ASSERT_TRUE(run("slider Canvas/Zoom Slider 0.25\n"));
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
}

TEST_F(UIScript, DragGoesThroughTheRoutingToTheDrop) {
    loadWidgets();
    ASSERT_TRUE(run("drag Canvas/Item Canvas/DropZone\n"));
    EXPECT_EQ(find<InputField>("Canvas/Status")->text(), "dropped on zone");
}

TEST_F(UIScript, CommandsThatCannotReachTheirTargetFailAndSayWhy) {
    loadWidgets();
    // A panel laid over the name button.
    GameObject* cover = GameObject::create("Cover", GameObject::find("Canvas"));
    auto* rt = cover->addComponent<RectTransform>();
    // Anchors and pivot at 0, 0 measure from the top-left corner, so the cover spans (50, 50) to
    // (450, 250) and takes in the button's point (250, 140).
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {400, 200};
    rt->setAnchoredPosition({50, 50});
    cover->addComponent<Image>();
    // A picture that only decorates.
    GameObject* badge = GameObject::create("Badge", GameObject::find("Canvas"));
    auto* brt = badge->addComponent<RectTransform>();
    brt->anchorMin = brt->anchorMax = brt->pivot = {0, 0};
    brt->setAnchoredPosition({1700, 100});
    badge->addComponent<Image>();
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"click Canvas/ButtonName\n", "covered at (250, 140) by 'Canvas/Cover'"},
        {"click Canvas/Nowhere\n", "no active object matches Canvas/Nowhere"},
        {"click Canvas/Badge\n", "takes no pointer events"},
        {"slider Canvas/Mirror 3\n", "not interactable"},
        {"slider Canvas/Toggle 3\n", "no Slider or Scrollbar"},
        {"type Canvas/Status hello\n", "not interactable"},
        {"key down Hyper\n", "unknown key Hyper"},
        {"pointer 10 ten down\n", "not a number"},
        {"click Canvas/Status\n", "catches the pointer"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a message logged by an earlier script cannot satisfy
        // this one.
        LogCapture cap;
        EXPECT_FALSE(run(c.script)) << c.script;
        EXPECT_TRUE(cap.contains(c.says)) << c.script << (cap.lines().empty() ? "" : cap.lines().back());
    }
    // The name button's binding would have written "yard" here, so an empty field shows that the
    // covered click did not get through.
    EXPECT_EQ(find<InputField>("Canvas/NameField")->text(), "");
}

TEST_F(UIScript, ReachReportsWhatClickWouldFindAndPressesNothing) {
    loadWidgets();
    GameObject* cover = GameObject::create("Cover", GameObject::find("Canvas"));
    auto* rt = cover->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {400, 200};
    rt->setAnchoredPosition({50, 50});
    cover->addComponent<Image>();
    GameObject* gone = GameObject::create("Gone", GameObject::find("Canvas"));
    auto* grt = gone->addComponent<RectTransform>();
    // The pivot is the top-right corner, placed 200 past the right edge at x = 2120 and 30 down.
    // The size is left at its default; the reported point (2070, 80) is the middle of a 100 x 100
    // box there.
    grt->anchorMin = grt->anchorMax = grt->pivot = {1, 0};
    grt->setAnchoredPosition({200, 30}); // right of the right edge
    gone->addComponent<Image>();
    gone->addComponent<Button>();
    struct Case {
        const char* path;
        const char* says;
    } cases[] = {
        {"Canvas/Toggle", "reach Canvas/Toggle: reachable at ("},
        {"Canvas/ButtonName", "reach Canvas/ButtonName: not reachable: 'Canvas/ButtonName' is covered at "
                              "(250, 140) by 'Canvas/Cover'"},
        {"Canvas/Gone", "not reachable: 'Canvas/Gone' is off the screen at (2070, 80)"},
        {"Canvas/Nowhere", "reach Canvas/Nowhere: not reachable: no active object matches Canvas/Nowhere"},
    };
    // The reaches go into one script, so the later ones get an answer only if an unreachable
    // target does not stop the run.
    std::string script;
    for (const Case& c : cases)
        script += std::string("reach ") + c.path + "\n";
    LogCapture cap;
    // The count is taken before the script and compared after it, so a pointer event sent by any
    // of the reach commands would show up.
    long long events = EventSystem::dispatchedEvents();
    ASSERT_TRUE(run(script)) << "reach never fails the script";
    for (const Case& c : cases)
        EXPECT_TRUE(cap.contains(c.says)) << c.path;
    EXPECT_EQ(EventSystem::dispatchedEvents(), events) << "reach pressed or moved the pointer";
    // Toggle is the reachable one, so a stray click would flip it; its state is compared before
    // and after.
    bool toggleOn = find<Toggle>("Canvas/Toggle")->isOn();
    ASSERT_TRUE(run("reach Canvas/Toggle\n"));
    EXPECT_EQ(find<Toggle>("Canvas/Toggle")->isOn(), toggleOn);
    // The same verdict as the function tools call.
    EXPECT_TRUE(pointerReach(GameObject::find("Canvas/Toggle")).reachable);
    EXPECT_NE(pointerReach(GameObject::find("Canvas/ButtonName")).why.find("covered"), std::string::npos);
}

TEST_F(UIScript, PointerCommandsUseScreenPixelsFromTheTopLeft) {
    loadWidgets();
    // Hits the name button at the same point that the covered messages above give for it, this
    // time by bare coordinates instead of a path.
    ASSERT_TRUE(run("pointer 250 140 move\npointer 250 140 down\npointer 250 140 up\n"));
    EXPECT_EQ(find<InputField>("Canvas/NameField")->text(), "yard");
}

TEST_F(UIScript, AWorldPressThroughTheCameraRay) {
    GameObject* camGo = GameObject::create("cameraSettings");
    auto* cam = camGo->addComponent<Camera>();
    cam->orthographic = true;
    camGo->transform().setLocalPosition({0, 0, -10});
    // The cells stand at x = -2, 0 and 2. The camera is at x = 0, so base(1) is in the middle of
    // the screen, at (960, 540).
    for (int i = 0; i < 3; ++i) {
        GameObject* cell = GameObject::create("base(" + std::to_string(i) + ")");
        cell->transform().setLocalPosition({static_cast<float>(i) * 2 - 2, 0, 0});
        cell->addComponent<BoxCollider2D>();
        cell->addComponent<UIScriptCell>();
    }
    GameObject* hidden = GameObject::create("base(9)");
    hidden->transform().setLocalPosition({0, 0, 5}); // behind base(1) as the camera sees it
    hidden->addComponent<BoxCollider2D>();
    Engine::get().frame(1.0 / 60);
    // The press starts on base(0) and is let go over base(1), yet the release goes to base(0): the
    // object that got the down also gets the up.
    ASSERT_TRUE(run("click base(2)\npress base(0)\nrelease base(1)\n"));
    EXPECT_EQ(presses(),
              (std::vector<std::string>{"base(2) down", "base(2) up", "base(0) down", "base(0) up"}));
    // One capture serves both failing clicks below, whose messages differ.
    LogCapture cap;
    EXPECT_FALSE(run("click base(9)\n"));
    EXPECT_TRUE(cap.contains("covered at (960, 540) by 'base(1)'"));
    // Moving the camera 100 units sideways takes the cells out of its view, so there is no screen
    // point left to click.
    camGo->transform().setLocalPosition({100, 0, -10});
    EXPECT_FALSE(run("click base(2)\n"));
    EXPECT_TRUE(cap.contains("not in view of any camera"));
}

TEST_F(UIScript, TheGameBinaryRunsAWidgetScriptAndDumpsTheResult) {
    auto dir = std::filesystem::temp_directory_path() / ("sy_ui_script_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // on disk before the binary starts. The order of commands matters: the click writes "yard"
    // into the field and the typing then adds "_2" at its end.
    std::ofstream(dir / "session.txt") << "# the player's session\n"
                                          "frames 2\n"
                                          "click Canvas/ButtonName\n"
                                          "type Canvas/NameField _2\n"
                                          "slider Canvas/Volume 7\n"
                                          "click Canvas/ButtonOff\n"
                                          "drag Canvas/Item Canvas/DropZone\n"
                                          "key down Escape\n"
                                          "key up Escape\n"
                                          "dump "
                                       << (dir / "dump.json").string() << "\n";
    // The log goes from standard error to a file, so that a failed run can print it along with the
    // assertion.
    std::string cmd = std::string(SWITCHYARD_BINARY) + " --headless --data-dir " + (dir / "data").string() +
                      " --scene " + kWidgets + " --script " + (dir / "session.txt").string() +
                      " --quit-after-script 2> " + (dir / "log.txt").string();
    int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rc, 0) << log;
    std::ifstream in(dir / "dump.json");
    ASSERT_TRUE(in) << log;
    Json dump = Json::parse(in);
    // Looks a field up by object path and component type, taking the first match. When nothing
    // matches it records a failure naming the field and returns a JSON null, so the comparison
    // that called it fails too.
    auto field = [&](const std::string& path, const std::string& type, const std::string& name) -> Json {
        for (const Json& o : dump["objects"])
            if (o["path"] == path)
                for (const Json& c : o["components"])
                    if (c["type"] == type) return c["fields"][name];
        ADD_FAILURE() << path << " " << type << "." << name << " not in the dump";
        return nullptr;
    };
    EXPECT_EQ(dump["scene"], "widgets_scene");
    EXPECT_EQ(field("Canvas/NameField", "InputField", "text"), "yard_2");
    EXPECT_EQ(field("Canvas/Volume", "Slider", "value"), 7.0);
    EXPECT_EQ(field("Canvas/Mirror", "Slider", "value"), 7.0);
    EXPECT_EQ(field("Canvas/Toggle", "Toggle", "isOn"), false);
    EXPECT_EQ(field("Canvas/Status", "InputField", "text"), "dropped on zone");
    Json handle = field("Canvas/Volume/Handle Slide Area/Handle", "RectTransform", "anchorMin");
    // The handle's anchor is the value as a fraction of the slider's range, 7 becoming 0.7.
    EXPECT_NEAR(handle[0].get<float>(), 0.7f, 1e-6f); // the handle followed the value
    // A failed ASSERT returns before this and leaves the folder, with its script and log, for a
    // look.
    std::filesystem::remove_all(dir);
}

} // namespace
