// Every screen of the game at the screen shapes it is laid out for, from 800 x 600 and a 4:3 tablet to a
// 21:9 phone and 3840 x 2160: each active, interactable widget can be reached by a pointer, and no two
// panels overlap unless one is a dialog over the others. Every screen is set up and measured at every size
// in this process (the same game code, no window); a sample of them (the menu, a dialog, the quit question
// over its ad, the builder and a player) is then laid out again in the real window under Xvfb, resized
// live from size to size, where the script's reach command checks each widget the in-process run found.
#include "app/ServiceHooks.h"
#include "builder/RkUIDragAndHide.h"
#include "engine/DataFolder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/render/Render.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/PointerReach.h"
#include "engine/ui/UI.h"
#include "platform/ProcessSupport.h"
#include "services/AdsUtility.h"
#include "storage/CommonStaticData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Rect;

struct Size {
    int w, h;
};
// The five shapes of phones and tablets, then the smallest and largest windows and a 21:9 phone.
const Size kSizes[] = {{1024, 768},  {1280, 720}, {1600, 720},  {1920, 1080},
                       {2560, 1440}, {800, 600},  {3840, 2160}, {2520, 1080}};

// A screen of the game: the scene, and what the player does to get there from its start.
struct Screen {
    const char* name;
    const char* scene;
    std::string steps;
    // Objects a pointer must reach too: the grid's corner cells, a dialog's answers.
    std::vector<std::string> world = {};
    // Also laid out again in the real window.
    bool live = false;
    // The ad stand-in draws its overlays (as it does in the window).
    bool overlays = false;
    // The career level stored before the scene loads (0: the fresh data folder's).
    int level = 0;
    // Files put in the data folder before the scene loads.
    void (*prepare)() = nullptr;
    // What the player does afterwards to leave the screen as it found it (the window goes on from there).
    std::string after = {};
};

const std::vector<std::string> kGridCorners = {"base(0)", "base(13)", "base(126)", "base(139)"};
const char* kLayOut =
    "click TrackPart_railEndW\nclick base(60)\nclick TrackPart_rail_train@0@E\nclick base(61)\n"
    "click TrackPart_railEndE\nclick base(62)\n";

// The layout is built one cell a frame, then the vehicles start.
const char* kBuilt = "frames 150\nwait 2.5\n";

// A career level past its loading screen and objective, with every control of its kind shown.
const char* kDriving =
    "wait 1\nwait 4\nclick ButtonOk\nframes 2\nsend GameController show_all_game_play_buttons\nframes 2\n";
// The interstitial that comes with a pause or a level's end, closed; the large banner stays beside.
const char* kCloseAd = "frames 40\nclick AdsOverlay/Ads/AdInterstitial/ButtonCloseAd\nframes 3\n";

void savedLayout() {
    Ardent::RailKit::CommonStaticData::saveStringList({"base(60)#railEndW", "base(61)#railStraightH"},
                                                      "RailAndRoad_yard");
}

std::vector<Screen> screens() {
    std::vector<Screen> s = {
        {"main menu", "MainMenu", "wait 1\n", {}, true},
        {"settings dialog", "MainMenu", "wait 1\nclick ButtonSettings\nwait 1\n", {}, true},
        {"level selection", "MainMenu", "wait 1\nclick ButtonLevels\nwait 1\n"},
        {"store", "MainMenu", "wait 1\nclick ButtonStore\nwait 1\n"},
        {"store, rewarded video",
         "MainMenu",
         "wait 1\nclick ButtonStore\nwait 2.5\nclick ButtonWatchVideoStore\nframes 3\n",
         {},
         false,
         true},
        {"showroom", "MainMenu", "wait 1\nclick ButtonPlay\nwait 2\n"},
        {"about dialog", "MainMenu", "wait 1\nclick ButtonAbout\nwait 1\n"},
        {"builder menu", "MainMenu", "wait 1\nclick ButtonOpenTrackBuilder\nwait 1\n"},
        // The question stands over the interstitial that comes with it; Cancel, then the ad is closed.
        {"quit dialog",
         "MainMenu",
         "wait 1\nkey down Escape\nkey up Escape\nframes 3\n",
         {"ButtonExitQuit", "ButtonExitCancel"},
         true,
         true,
         0,
         {},
         "click ButtonExitCancel\nframes 2\nclick AdsOverlay/Ads/AdInterstitial/ButtonCloseAd\nframes 2\n"},
        {"builder", "createTrackScenePlayMode", "wait 1\n", kGridCorners, true},
        {"builder, my tracks",
         "createTrackScenePlayMode",
         "wait 1\nclick ButtonSavedTracks\nwait 1\n",
         {},
         false,
         false,
         0,
         savedLayout},
        {"builder, delete dialog",
         "createTrackScenePlayMode",
         "wait 1\nclick ButtonSavedTracks\nwait 1\nclick ButtonDeleteAsset\nframes 2\n",
         {},
         false,
         false,
         0,
         savedLayout},
        // The view settings stand over the grid's top right corner.
        {"builder, view settings",
         "createTrackScenePlayMode",
         "wait 1\nclick ButtonSettings\nwait 1\n",
         {"base(0)", "base(126)", "base(139)"}},
        {"builder, running",
         "createTrackScenePlayMode",
         std::string("wait 1\n") + kLayOut + "click ButtonCreateTrack\n" + kBuilt,
         {}},
        {"builder, running, station panel", "createTrackScenePlayMode",
         std::string("wait 1\n") + kLayOut + "click ButtonCreateTrack\n" + kBuilt +
             "click ButtonViewStationController\nwait 1\n",
         kGridCorners},
        {"player, layout choice", "CreateGameUsingCreatedTrackAndChoice", "wait 1\n", {}, true},
        {"player, chosen layout running",
         "CreateGameUsingCreatedTrackAndChoice",
         "wait 1\nclick Loop\nframes 150\nwait 3\n",
         {}},
        {"player, featured layout", "CreateGameUsingCreatedTrack", "frames 150\nwait 3\n", {}},
        {"player, featured layout, station panel",
         "CreateGameUsingCreatedTrack",
         "frames 150\nwait 3\nclick ButtonStationPanel\nwait 1\n",
         {}},
        // The career's screens are measured here only: the window's sample already lays out every kind
        // of canvas, and a level in the window costs more than all the other screens together.
        {"career, loading screen", "Level1", "wait 1\n", {}, false, true},
        {"career, objective", "Level1", "wait 1\nwait 4\n", {}, false, true},
        {"career, train level", "Level1", kDriving, {}, false, true},
        {"career, pause",
         "Level1",
         std::string(kDriving) + "key down P\nkey up P\n" + kCloseAd,
         {},
         false,
         true},
        {"career, level failed",
         "Level1",
         std::string(kDriving) + "send GameController level_fail_dailoug\n" + kCloseAd,
         {},
         false,
         true},
        // A bus level shows its controls from the start.
        {"career, bus level", "Level1", "wait 5\n", {}, false, false, 2},
        // Last: the consent question stays over the scenes that follow until it is answered.
        {"splash and consent question", "Splash", "wait 8\n"},
    };
    return s;
}

bool related(const GameObject* a, const GameObject* b) {
    for (const GameObject* g = a; g; g = g->parent())
        if (g == b) return true;
    for (const GameObject* g = b; g; g = g->parent())
        if (g == a) return true;
    return false;
}

bool insideSelectable(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (g->getComponent<engine::Selectable>()) return true;
    return false;
}

// Shut sliding panels keep their widgets active, out of sight.
bool inShutPanel(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (auto* p = g->getComponent<Ardent::RailKit::RkUIDragAndHide>(); p && !p->isOpen) return true;
    return false;
}

// A widget scrolled out of its list's viewport is reached by scrolling, not by aiming.
bool scrolledOut(GameObject* go) {
    engine::Vec2 c = engine::uiScreenRect(go).center();
    for (GameObject* g = go->parent(); g; g = g->parent())
        if (g->getComponent<engine::Mask>() || g->getComponent<engine::RectMask2D>())
            if (!engine::uiScreenRect(g).contains(c)) return true;
    return false;
}

struct Measure {
    std::vector<std::string> reachPaths; // checked again in the window
    std::vector<std::string> faults;
};

// What this process sees of the screen as it stands, at the current screen size.
Measure measure(const Screen& s) {
    Measure m;
    const float sw = static_cast<float>(engine::Screen::width()),
                sh = static_cast<float>(engine::Screen::height());
    const Rect screen{0, 0, sw, sh};
    std::vector<engine::UIDrawItem> items = engine::Canvas::drawList();
    // A dialog: a ray-catching picture over the whole screen; what is drawn under it waits.
    size_t firstLive = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Rect& r = items[i].rect;
        if (items[i].catchesRays && r.x <= 0.5f && r.y <= 0.5f && r.xMax() >= sw - 0.5f &&
            r.yMax() >= sh - 0.5f)
            firstLive = i;
    }
    std::map<const GameObject*, size_t> drawnAt;
    for (size_t i = 0; i < items.size(); ++i)
        drawnAt.emplace(items[i].object, i);
    auto live = [&](GameObject* go) {
        for (GameObject* g = go; g; g = g->parent())
            if (auto it = drawnAt.find(g); it != drawnAt.end()) return it->second >= firstLive;
        return false;
    };

    for (engine::Selectable* w : engine::Selectable::all()) {
        GameObject* go = w->gameObject();
        if (!w->isInteractable() || !live(go) || inShutPanel(go) || scrolledOut(go)) continue;
        engine::PointerReach r = engine::pointerReach(go);
        if (!r.reachable) m.faults.push_back(s.name + std::string(": ") + r.why);
        if (GameObject::find(go->path()) == go) m.reachPaths.push_back(go->path());
    }
    for (const std::string& path : s.world) {
        GameObject* go = GameObject::find(path);
        if (!go) {
            m.faults.push_back(s.name + std::string(": no ") + path);
            continue;
        }
        engine::PointerReach r = engine::pointerReach(go);
        if (!r.reachable) m.faults.push_back(s.name + std::string(": ") + r.why);
        m.reachPaths.push_back(path);
    }

    // Panels: ray-catching pictures that are not widgets nor inside one, on the screen, drawn above the
    // topmost dialog's backdrop (that backdrop is the dialog over the others).
    struct Panel {
        GameObject* go;
        Rect r;
    };
    std::vector<Panel> panels;
    for (size_t i = firstLive; i < items.size(); ++i) {
        const engine::UIDrawItem& it = items[i];
        if (!it.catchesRays || insideSelectable(it.object) || inShutPanel(it.object)) continue;
        Rect r = Rect::intersect(it.rect, screen);
        if (r.width <= 1 || r.height <= 1 || (i == firstLive && firstLive > 0)) continue;
        if (r.width >= sw - 0.5f && r.height >= sh - 0.5f) continue; // a background
        panels.push_back({it.object, r});
    }
    for (size_t a = 0; a < panels.size(); ++a)
        for (size_t b = a + 1; b < panels.size(); ++b) {
            if (related(panels[a].go, panels[b].go)) continue;
            Rect o = Rect::intersect(panels[a].r, panels[b].r);
            if (o.width > 1 && o.height > 1)
                m.faults.push_back(std::string(s.name) + ": '" + panels[a].go->path() + "' and '" +
                                   panels[b].go->path() + "' overlap");
        }
    return m;
}

bool runSteps(const std::string& steps, std::string& why) {
    engine::ScriptRunner r;
    r.loadText(steps, "steps");
    engine::LogCapture cap;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        r.poll();
        if (r.failed()) {
            why = cap.lines().empty() ? "a step failed" : cap.lines().back();
            return false;
        }
        if (r.finished()) return true;
        engine::Engine::get().frame(1.0 / 60.0);
    }
    why = "the steps did not finish";
    return false;
}

TEST(ScreenShapes, EveryWidgetIsReachableAndNoPanelsOverlapOnEveryScreenAtEverySize) {
    platform_test::ScratchDir dir;
    platform_test::XServer x("3840x2160x24", dir / "xvfb.txt");
    if (x.display().empty()) GTEST_SKIP() << "no X server could be started (Xvfb)";

    // In this process: each screen set up at 1280 x 720, then measured at every size.
    engine::Engine& e = engine::Engine::get();
    connectMenusToServices();
    std::string script = "window 1280 720\n";
    std::vector<std::string> expected; // the reach lines the window must log, in order
    std::vector<std::string> faults;
    int widgets = 0, liveScreens = 0, screenCount = 0;
    std::string lastScene, lastSteps;
    const std::vector<Screen> all = screens();
    for (size_t i = 0; i < all.size(); ++i) {
        const Screen& s = all[i];
        // A screen one step further than the one before, set up the same way, carries on from it here too.
        const Screen* before = i > 0 ? &all[i - 1] : nullptr;
        const bool carryOn = before && std::string(before->scene) == s.scene &&
                             s.steps.rfind(before->steps, 0) == 0 && before->overlays == s.overlays &&
                             before->level == s.level && before->prepare == s.prepare &&
                             before->after.empty();
        engine::setLogQuiet(true);
        engine::Screen::setSize(1280, 720);
        std::string why;
        bool ready = false;
        if (carryOn) {
            ready = runSteps(s.steps.substr(before->steps.size()), why);
        } else {
            e.reset();
            engine::Resources::clearCache();
            AdsUtility::reset();
            e.headless = !s.overlays;
            const fs::path data = dir / ("data-" + std::to_string(screenCount++));
            engine::DataFolder::set(data);
            engine::KeyValueStore::instance().close();
            engine::KeyValueStore::instance().open(engine::KeyValueStore::defaultFile());
            if (s.prepare) s.prepare();
            if (s.level > 0) engine::KeyValueStore::instance().setInt("Selected_level", s.level);
            // The splash's consent question starts the network; elsewhere it has started long before.
            if (std::string(s.scene) != "Splash") AdsUtility::initialize(true);
            ready = e.loadSceneNow(s.scene) && runSteps(s.steps, why);
        }
        if (!ready) {
            engine::setLogQuiet(false);
            e.headless = true;
            FAIL() << s.name << ": cannot be set up: " << why;
        }
        if (s.live) {
            ++liveScreens;
            // A screen one step further than the last one on the same scene carries on from it.
            if (s.scene == lastScene && s.steps.rfind(lastSteps, 0) == 0)
                script += "window 1280 720\n" + s.steps.substr(lastSteps.size());
            else
                script += std::string("window 1280 720\nload ") + s.scene + "\n" + s.steps;
            lastScene = s.scene;
            lastSteps = s.steps;
        }
        for (const Size& z : kSizes) {
            engine::Screen::setSize(z.w, z.h);
            e.frame(1.0 / 60.0);
            e.frame(1.0 / 60.0);
            Measure m = measure(s);
            for (const std::string& f : m.faults)
                faults.push_back(std::to_string(z.w) + "x" + std::to_string(z.h) + " " + f);
            widgets += static_cast<int>(m.reachPaths.size());
            if (!s.live) continue;
            script += "window " + std::to_string(z.w) + " " + std::to_string(z.h) + "\nframes 3\n";
            for (const std::string& p : m.reachPaths) {
                // A name with blanks at its ends cannot be written in a script line; it was reached here.
                if (p.empty() || p.back() == ' ' || p.front() == ' ') continue;
                script += "reach " + p + "\n";
                expected.push_back(p);
            }
        }
        if (s.live && !s.after.empty()) {
            script += "window 1280 720\n" + s.after;
            lastSteps += s.after;
        }
        engine::setLogQuiet(false);
    }
    e.reset();
    e.headless = true;
    AdsUtility::reset();
    engine::KeyValueStore::instance().close();
    engine::Screen::setSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    // Not a vacuous pass: every screen has widgets to reach, and the window sees a sample of them.
    EXPECT_GT(widgets, 60 * static_cast<int>(std::size(kSizes)));
    EXPECT_GE(liveScreens, 5);
    EXPECT_GT(expected.size(), 30 * std::size(kSizes));

    // The sample in the real window, resized live from size to size.
    platform_test::writeFile(dir / "script.txt", script);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    int rc = platform_test::run({"timeout", "600", SWITCHYARD_BINARY, "--scene", "MainMenu", "--script",
                                 (dir / "script.txt").string(), "--quit-after-script", "--mute", "--windowed",
                                 "--data-dir", (dir / "window-data").string()},
                                dir / "log.txt");
    std::string log = platform_test::readFile(dir / "log.txt");
    ASSERT_EQ(rc, 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    std::istringstream lines(log);
    std::string line;
    size_t next = 0;
    int unreachable = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("reach ", 0) != 0) continue;
        if (line.find(": reachable at") == std::string::npos && ++unreachable <= 20)
            ADD_FAILURE() << "window: " << line;
        if (next < expected.size() && line.rfind("reach " + expected[next] + ":", 0) == 0) ++next;
    }
    EXPECT_EQ(next, expected.size()) << "the window reported " << next << " of " << expected.size()
                                     << " widgets; the next was "
                                     << (next < expected.size() ? expected[next] : "");
    for (const Size& z : kSizes) {
        if (z.w == 1280 && z.h == 720) continue;
        EXPECT_NE(log.find("Window: " + std::to_string(z.w) + " x " + std::to_string(z.h) + " pixels"),
                  std::string::npos)
            << "the window never became " << z.w << " x " << z.h;
    }
}

} // namespace
