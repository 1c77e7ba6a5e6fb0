// Script commands that drive the pointer, the keys and the widgets the way a player does:
//   click PATH              press and release on the object's centre (two frames)
//   press PATH / release PATH
//   drag FROM TO            press on FROM, move to TO over several frames, release there
//   pointer X Y down|up|move  screen pixels, origin top-left
//   type PATH TEXT          click the input field, then type TEXT at its caret
//   slider PATH VALUE       set a Slider or Scrollbar (calls its onValueChanged)
//   key down|up NAME        see Input::keyFromName
//   wheel DX DY             wheel steps (+DY away from the user)
//   scroll PATH STEPS       the wheel turned STEPS over the object (the pointer moves there first), so a
//                           script reaches items below the fold of a list: -STEPS moves its content up
//   text "TEXT"             typed text, a JSON string (so blanks, quotes and any letter come through),
//                           to whatever has the keyboard focus
//   reach PATH              presses nothing: logs whether a pointer aimed at the object would reach it
//                           ("reach PATH: reachable at (X, Y)" or "reach PATH: not reachable: WHY"),
//                           by the checks click makes; the script goes on either way
// PATH may hold blanks in click, press, release, reach and slider (not in drag and type, whose words it
// splits). A PATH aims at the centre of its UI rectangle, or at its collider's centre as the camera that
// draws it sees it. Events go through the same routing as a finger's; a command fails when the object
// is not there or something else is on top at that point.
#include "engine/Log.h"
#include "engine/core/SceneIO.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerReach.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace engine {
namespace {

std::string describePoint(Vec2 p) {
    std::ostringstream out;
    out << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ")";
    return out.str();
}

std::string pathOf(const GameObject* go) {
    return go ? SceneIO::refPath(go) : std::string("nothing");
}

bool related(const GameObject* a, const GameObject* b) {
    for (const GameObject* g = a; g; g = g->parent())
        if (g == b) return true;
    for (const GameObject* g = b; g; g = g->parent())
        if (g == a) return true;
    return false;
}

bool isUI(const GameObject* go) {
    for (const GameObject* g = go; g; g = g->parent())
        if (g->getComponent<Canvas>()) return true;
    return false;
}

// Where on the screen a pointer aimed at the object lands.
Vec2 aimAt(GameObject* go) {
    Vec2 p;
    if (isUI(go)) {
        p = uiScreenRect(go).center();
    } else {
        Vec3 world = go->transform().position();
        if (auto* c2 = go->getComponent<BoxCollider2D>())
            world = go->transform().transformPoint(c2->center() + Vec3(c2->offset(), 0.0f));
        else if (auto* c = go->getComponent<Collider>())
            world = go->transform().transformPoint(c->center());
        std::vector<Camera*> cams = Camera::allCameras();
        bool seen = false;
        for (auto it = cams.rbegin(); it != cams.rend() && !seen; ++it) {
            Camera* cam = *it;
            if (!(cam->cullingMask & (1 << (go->layer & 31)))) continue;
            Vec3 s = cam->worldToScreenPoint(world);
            if (s.z < cam->nearClipPlane || s.z > cam->farClipPlane || !cam->pixelRect().contains(Vec2(s)))
                continue;
            p = Vec2(s);
            seen = true;
        }
        if (!seen) throw ScriptError("'" + pathOf(go) + "' is not in view of any camera");
    }
    Rect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (!screen.contains(p))
        throw ScriptError("'" + pathOf(go) + "' is off the screen at " + describePoint(p));
    return p;
}

// Fails unless a press at the point reaches the object (or one of its children or parents).
void checkReaches(GameObject* target, Vec2 p) {
    GameObject* ui = EventSystem::raycastUI(p);
    if (ui) {
        if (!related(ui, target))
            throw ScriptError("'" + pathOf(target) + "' is covered at " + describePoint(p) + " by '" +
                              pathOf(ui) + "'");
        if (!EventSystem::reactsToPointer(ui))
            throw ScriptError("nothing reacts to the pointer at " + describePoint(p) + ": '" + pathOf(ui) +
                              "' is on top and takes no pointer events");
        return;
    }
    if (isUI(target))
        throw ScriptError("nothing at " + describePoint(p) + " catches the pointer ('" + pathOf(target) +
                          "' has no graphic that catches rays there)");
    GameObject* world = EventSystem::raycastWorld(p);
    if (!world)
        throw ScriptError("nothing at " + describePoint(p) + " is hit by a camera ray ('" + pathOf(target) +
                          "' has no collider there)");
    if (!related(world, target))
        throw ScriptError("'" + pathOf(target) + "' is covered at " + describePoint(p) + " by '" +
                          pathOf(world) + "'");
}

} // namespace

PointerReach pointerReach(GameObject* go) {
    PointerReach r;
    try {
        r.point = aimAt(go);
        checkReaches(go, r.point);
        r.reachable = true;
    } catch (const ScriptError& e) {
        r.why = e.what();
    }
    return r;
}

namespace {

// The events of one command, pushed one per frame: each waits until the previous one was routed.
struct Steps {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    std::function<void()> finish;
    bool advance() {
        if (Input::pendingEvents() > 0) return false; // the last step has not been routed yet
        if (next < steps.size()) {
            steps[next++]();
            return false;
        }
        if (finish) {
            auto f = std::move(finish);
            finish = nullptr;
            f();
        }
        return true;
    }
};

void run(ScriptRunner& r, std::vector<std::function<void()>> steps, std::function<void()> finish = nullptr) {
    auto s = std::make_shared<Steps>();
    s->steps = std::move(steps);
    s->finish = std::move(finish);
    // The first event goes out now, for the coming frame, even beside events queued for that frame
    // already (several "at" lines of one frame).
    if (!s->steps.empty())
        s->steps[s->next++]();
    else
        s->advance();
    r.waitUntil([s] { return s->advance(); });
}

void pointerAt(PointerAction a, Vec2 p) {
    Input::pushPointer(a, p);
}

double number(const std::string& s, const char* what) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        throw ScriptError(std::string("not a number for ") + what + ": " + s);
    return v;
}

void need(const ScriptRunner::Line& l, size_t n, const char* usage) {
    if (l.args.size() < n) throw ScriptError(std::string("usage: ") + usage);
}

[[maybe_unused]] const bool kCommands = [] {
    ScriptRunner::registerCommand("click", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 1, "click PATH");
        GameObject* go = ScriptRunner::resolve(l.rest);
        Vec2 p = aimAt(go);
        checkReaches(go, p);
        run(r, {[p] { pointerAt(PointerAction::Move, p); }, [p] { pointerAt(PointerAction::Down, p); },
                [p] { pointerAt(PointerAction::Up, p); }});
    });
    ScriptRunner::registerCommand("press", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 1, "press PATH");
        GameObject* go = ScriptRunner::resolve(l.rest);
        Vec2 p = aimAt(go);
        checkReaches(go, p);
        run(r, {[p] { pointerAt(PointerAction::Move, p); }, [p] { pointerAt(PointerAction::Down, p); }});
    });
    ScriptRunner::registerCommand("reach", [](ScriptRunner&, const ScriptRunner::Line& l) {
        need(l, 1, "reach PATH");
        GameObject* go = ScriptRunner::tryResolve(l.rest);
        if (!go) {
            logf("reach ", l.rest, ": not reachable: no active object matches ", l.rest);
            return;
        }
        PointerReach r = pointerReach(go);
        if (r.reachable)
            logf("reach ", l.rest, ": reachable at ", describePoint(r.point));
        else
            logf("reach ", l.rest, ": not reachable: ", r.why);
    });
    ScriptRunner::registerCommand("release", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 1, "release PATH");
        GameObject* go = ScriptRunner::resolve(l.rest);
        Vec2 p = aimAt(go);
        run(r, {[p] { pointerAt(PointerAction::Move, p); }, [p] { pointerAt(PointerAction::Up, p); }});
    });
    ScriptRunner::registerCommand("drag", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "drag FROM_PATH TO_PATH");
        GameObject* from = ScriptRunner::resolve(l.args[0]);
        Ref<GameObject> to = ScriptRunner::resolve(l.args[1]);
        Vec2 a = aimAt(from);
        Vec2 b = aimAt(to.get());
        checkReaches(from, a);
        std::vector<std::function<void()>> steps = {[a] { pointerAt(PointerAction::Move, a); },
                                                    [a] { pointerAt(PointerAction::Down, a); }};
        const int moves = 8;
        for (int i = 1; i <= moves; ++i) {
            Vec2 p = a + (b - a) * (static_cast<float>(i) / moves);
            steps.push_back([p] { pointerAt(PointerAction::Move, p); });
        }
        auto landed = std::make_shared<Ref<GameObject>>();
        steps.push_back([b, landed] {
            *landed = EventSystem::raycastUI(b);
            pointerAt(PointerAction::Up, b);
        });
        std::string label = l.args[1];
        run(r, std::move(steps), [to, landed, label] {
            // The command cannot fail any more once the drop happened; say where it landed if not on target.
            GameObject* got = landed->get();
            GameObject* want = to.get();
            if (want && isUI(want) && !(got && related(got, want)))
                logf("Script drag: the drop landed on '", pathOf(got), "', not on ", label);
        });
    });
    ScriptRunner::registerCommand("pointer", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 3, "pointer X Y down|up|move");
        Vec2 p{static_cast<float>(number(l.args[0], "X")), static_cast<float>(number(l.args[1], "Y"))};
        const std::string& what = l.args[2];
        PointerAction a;
        if (what == "down")
            a = PointerAction::Down;
        else if (what == "up")
            a = PointerAction::Up;
        else if (what == "move")
            a = PointerAction::Move;
        else
            throw ScriptError("pointer takes down, up or move, not " + what);
        run(r, {[a, p] { pointerAt(a, p); }});
    });
    ScriptRunner::registerCommand("type", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "type PATH TEXT");
        GameObject* go = ScriptRunner::resolve(l.args[0]);
        auto* field = go->getComponent<InputField>();
        if (!field) throw ScriptError("'" + pathOf(go) + "' has no InputField");
        if (!field->isInteractable())
            throw ScriptError("the input field '" + pathOf(go) + "' is not interactable");
        std::string text = l.rest.substr(l.rest.find(l.args[0]) + l.args[0].size());
        text = text.substr(text.find_first_not_of(" \t"));
        Vec2 p = aimAt(go);
        checkReaches(go, p);
        run(r, {[p] { pointerAt(PointerAction::Move, p); }, [p] { pointerAt(PointerAction::Down, p); },
                [p] { pointerAt(PointerAction::Up, p); }, [text] { Input::pushText(text); }});
    });
    ScriptRunner::registerCommand("slider", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "slider PATH VALUE");
        // The value is the last word, so the path may hold blanks ("Canvas/Zoom Slider").
        std::string path = l.rest.substr(0, l.rest.find_last_of(" \t"));
        path = path.substr(0, path.find_last_not_of(" \t") + 1);
        GameObject* go = ScriptRunner::resolve(path);
        auto* range = go->getComponent<RangeControl>();
        if (!range) throw ScriptError("'" + pathOf(go) + "' has no Slider or Scrollbar");
        if (!range->isInteractable()) throw ScriptError("'" + pathOf(go) + "' is not interactable");
        float v = static_cast<float>(number(l.args.back(), "VALUE"));
        range->setValue(v);
        r.waitFrames(1);
    });
    ScriptRunner::registerCommand("key", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "key down|up NAME");
        bool down;
        if (l.args[0] == "down")
            down = true;
        else if (l.args[0] == "up")
            down = false;
        else
            throw ScriptError("key takes down or up, not " + l.args[0]);
        Key k = Input::keyFromName(l.args[1]);
        if (k == Key::None) throw ScriptError("unknown key " + l.args[1]);
        run(r, {[k, down] { Input::pushKey(k, down); }});
    });
    ScriptRunner::registerCommand("wheel", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "wheel DX DY");
        Vec2 d{static_cast<float>(number(l.args[0], "DX")), static_cast<float>(number(l.args[1], "DY"))};
        run(r, {[d] { Input::pushScroll(d); }});
    });
    ScriptRunner::registerCommand("scroll", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        need(l, 2, "scroll PATH STEPS");
        // The steps are the last word, so the path may hold blanks.
        const std::string& last = l.args.back();
        double steps = number(last, "STEPS");
        std::string path = l.rest.substr(0, l.rest.size() - last.size());
        path.erase(path.find_last_not_of(" \t") + 1);
        GameObject* go = ScriptRunner::resolve(path);
        Vec2 p = aimAt(go);
        checkReaches(go, p);
        Vec2 d{0.0f, static_cast<float>(steps)};
        run(r, {[p] { pointerAt(PointerAction::Move, p); }, [d] { Input::pushScroll(d); }});
    });
    ScriptRunner::registerCommand("text", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        Json j = Json::parse(l.rest, nullptr, false);
        if (!j.is_string() || j.get<std::string>().empty())
            throw ScriptError("usage: text \"TEXT\" (a quoted JSON string)");
        std::string t = j.get<std::string>();
        run(r, {[t] { Input::pushText(t); }});
    });
    return true;
}();

} // namespace
} // namespace engine
