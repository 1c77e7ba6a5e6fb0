/*
 * Runs a session script against the engine and drives the windowless main loop. Text from a file
 * or from standard input is parsed into Line records, and poll() takes them in order, looks the
 * command word up in a shared table and calls its handler. A handler either acts at once or sets a
 * wait (game time, frame number or predicate) that keeps poll() from going on to the next line. A
 * command that throws, or a predicate that throws or runs out of time, is logged with its line
 * number and sets failed_, after which poll() does nothing. startGame() has to come before
 * startRecording(), which writes down the seed chosen there.
 */
#include "engine/script/ScriptRunner.h"

#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneIO.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/render/Screen.h"
#include "engine/script/SessionRecorder.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/InterfaceSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace engine {
namespace {

// The table is built on first use, so registerCommand() also works when called during static
// initialisation of another source file.
std::map<std::string, ScriptRunner::Command>& commands() {
    static std::map<std::string, ScriptRunner::Command> m;
    return m;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // Text of nothing but whitespace ends here; substr() would throw if given npos as its start.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool parseInt(const std::string& s, int& out) {
    // The whole text has to be used up: "12a" fails, and so do an empty text, a leading space or
    // plus sign, and a number too large for int. Go by the result, not by out, which "12a" has
    // already set to 12.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseLong(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseDouble(const std::string& s, double& out) {
    // For an empty text strtod stops where it started, which is also the end, so the test below
    // would take it for a number.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

void needArgs(const ScriptRunner::Line& l, size_t n, const char* usage) {
    // Checks the lower limit alone; a command that minds extra words has to test for them itself.
    if (l.args.size() < n) throw ScriptError(std::string("usage: ") + usage);
}

// ---- until: a component field (or the object's own active, position, tag) read as the dump shows it.

class RefPaths : public DumpContext {
  public:
    // Turns a reference to an object into path text, so that until can compare it with a word from
    // the script.
    Json objectRef(const GameObject* go) override { return SceneIO::refPath(go); }
};

// Paths with a slash also find inactive objects ("/Name" a root), so a script can wait for a dialog to come
// up.
GameObject* resolveForUntil(const std::string& path) {
    // The normal lookup goes first, so the search through the roots below matters only when that
    // finds nothing.
    if (GameObject* g = ScriptRunner::tryResolve(path)) return g;
    // Bare names and tags stop here and keep the meaning they have for other commands.
    if (path.find('/') == std::string::npos || path.rfind("tag:", 0) == 0) return nullptr;
    std::string_view p = path;
    if (p.front() == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    std::string_view rootName = p.substr(0, slash);
    // "/Menu/Dialog" gives the root name "Menu" and the rest "Dialog"; "/Menu" leaves the rest
    // empty, which stands for the root itself.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    GameObject* found = nullptr;
    Engine::get().forEachRoot([&](GameObject* r) {
        // The first hit is kept. If a root has the right name but lacks the rest of the path,
        // found stays null and the next root of that name gets its turn.
        if (!found && r->name() == rootName) found = rest.empty() ? r : r->transform().find(rest);
    });
    return found;
}

// Steps into an object or array: a key, an index, or x/y/z/w for the first four entries.
std::optional<Json> stepInto(const Json& j, const std::string& key) {
    if (j.is_object()) {
        // Object keys are taken literally, so a key "x" is looked up by name here and never
        // becomes an index.
        if (j.contains(key)) return j[key];
        return std::nullopt;
    }
    if (j.is_array()) {
        int i = -1;
        // For position.y the key "y" is at place 1 in "xyzw", so entry 1 is read. The length test
        // keeps longer keys that merely begin with one of these letters out of this branch.
        if (key.size() == 1 && std::string("xyzw").find(key[0]) != std::string::npos)
            i = static_cast<int>(std::string("xyzw").find(key[0]));
        else if (!parseInt(key, i))
            return std::nullopt;
        // An index outside the array, such as w on three entries, falls through to "no value" and
        // the caller reports it.
        if (i >= 0 && static_cast<size_t>(i) < j.size()) return j[static_cast<size_t>(i)];
    }
    return std::nullopt;
}

// Keeps empty parts: "a..b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one entry, and readField() can reject stray dots.
std::vector<std::string> splitDots(const std::string& s) {
    std::vector<std::string> out;
    size_t a = 0;
    while (true) {
        size_t d = s.find('.', a);
        out.push_back(s.substr(a, d == std::string::npos ? std::string::npos : d - a));
        if (d == std::string::npos) return out;
        a = d + 1;
    }
}

// FIELD: [TYPE.]NAME[.KEY...]; NAME is a declared field, "enabled" or a key of the component's state;
// without TYPE the first component that has NAME is read; active, activeInHierarchy, position, name and
// tag are the object's own. Throws ScriptError when nothing on the object has it.
Json readField(const GameObject* go, const std::string& field) {
    std::vector<std::string> parts = splitDots(field);
    for (const std::string& part : parts)
        if (part.empty()) throw ScriptError("not a field: " + field);
    std::optional<Json> value;
    // How many parts have gone into finding the value; the loop at the end steps into the rest. It
    // is 1 for "position.y" and 2 for TYPE.NAME.y.
    size_t used = 1;
    const std::string& first = parts[0];
    // Looks in three places in a fixed order: a declared field hides the built-in "enabled", and
    // both hide a key of the same name in the component's state.
    auto fromComponent = [](const Component* c, const std::string& name) -> std::optional<Json> {
        if (const FieldInfo* f = c->type().field(name)) {
            RefPaths ctx;
            return f->toJson(c, ctx);
        }
        if (name == "enabled") return Json(c->enabled());
        // Not every type supplies a state function, hence the test before the call.
        if (c->type().state) {
            Json st = c->type().state(c);
            if (st.is_object() && st.contains(name)) return st[name];
        }
        return std::nullopt;
    };
    // The object's own names are tested before any component, so a component field called "name"
    // or "tag" can be reached only as TYPE.name or TYPE.tag.
    if (first == "active")
        value = Json(go->activeSelf());
    else if (first == "activeInHierarchy")
        value = Json(go->activeInHierarchy());
    else if (first == "name")
        value = Json(go->name());
    else if (first == "tag")
        value = Json(go->tag());
    else if (first == "position") {
        Vec3 p = go->transform().position();
        value = Json::array({p.x, p.y, p.z});
    } else {
        const Component* typed = nullptr;
        // A type name wins over a field name, and with several components of one type the first is
        // read.
        for (const auto& c : go->components())
            if (c->type().name == first) {
                typed = c.get();
                break;
            }
        if (typed) {
            // A type alone has no single value to compare, so it is an error rather than a search
            // for a field of that name.
            if (parts.size() < 2) throw ScriptError(first + " needs a field: " + first + ".NAME");
            value = fromComponent(typed, parts[1]);
            used = 2;
            // Once a type is named there is no falling back to other components.
            if (!value) throw ScriptError(first + " of '" + go->path() + "' has no field " + parts[1]);
        } else {
            // The assignment inside the condition is meant: the loop ends at the first component
            // that yields a value.
            for (const auto& c : go->components())
                if ((value = fromComponent(c.get(), first))) break;
            if (!value) throw ScriptError("'" + go->path() + "' has no component with a field " + first);
        }
    }
    for (size_t i = used; i < parts.size(); ++i) {
        value = stepInto(*value, parts[i]);
        if (!value) throw ScriptError(field + " of '" + go->path() + "' has no part " + parts[i]);
    }
    return *value;
}

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

std::optional<CompareOp> parseOp(const std::string& s) {
    // A single "=" is accepted as equality too.
    if (s == "==" || s == "=") return CompareOp::Eq;
    if (s == "!=") return CompareOp::Ne;
    if (s == "<") return CompareOp::Lt;
    if (s == "<=") return CompareOp::Le;
    if (s == ">") return CompareOp::Gt;
    if (s == ">=") return CompareOp::Ge;
    return std::nullopt;
}

// Used with double for numbers and std::string for text; both sides must have the same type.
template <typename T> bool compareWith(CompareOp op, const T& a, const T& b) {
    switch (op) {
    case CompareOp::Eq:
        return a == b;
    case CompareOp::Ne:
        return a != b;
    case CompareOp::Lt:
        return a < b;
    case CompareOp::Le:
        return a <= b;
    case CompareOp::Gt:
        return a > b;
    case CompareOp::Ge:
        return a >= b;
    }
    return false;
}

// Numbers compare as numbers (booleans count as 0 and 1), anything else by its text: == and != only.
bool holds(const Json& got, CompareOp op, const std::string& want) {
    double w;
    // Both readings of the wanted word are worked out first, because the type of the field decides
    // which of them counts.
    bool wantNumber = parseDouble(want, w);
    bool wantBool = want == "true" || want == "false";
    if (wantBool) w = want == "true" ? 1 : 0;
    if (got.is_number() || got.is_boolean()) {
        // Throwing instead of returning false makes the until line fail at once, since waiting
        // longer would not turn the word into a number.
        if (!wantNumber && !wantBool) throw ScriptError("the field is a number; " + want + " is not");
        // A true field becomes 1, so it equals both "true" and "1"; a number field holding 1
        // equals "true" in the same way.
        double g = got.is_boolean() ? (got.get<bool>() ? 1 : 0) : got.get<double>();
        return compareWith(op, g, w);
    }
    if (op != CompareOp::Eq && op != CompareOp::Ne)
        throw ScriptError("only == and != compare a field that is not a number");
    // A string is compared without its JSON quotes; other values use their JSON text, so null is
    // matched by the word null.
    std::string g = got.is_string() ? got.get<std::string>() : got.dump();
    return compareWith(op, g, want);
}

std::string shown(const Json& j) {
    std::string s = j.dump();
    // 77 characters and three dots make 80, which keeps a large value from flooding the log line.
    return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}

void registerBuiltins() {
    // Runs once however many scripts are loaded, so a built-in that was replaced later through
    // registerCommand() stays replaced.
    static bool done = false;
    if (done) return;
    done = true;
    ScriptRunner::registerCommand("wait", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        needArgs(l, 1, "wait SECONDS");
        double s;
        if (!parseDouble(l.args[0], s) || s < 0) throw ScriptError("not a number of seconds: " + l.args[0]);
        r.waitSeconds(s);
    });
    ScriptRunner::registerCommand("frames", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        needArgs(l, 1, "frames N");
        int n;
        if (!parseInt(l.args[0], n) || n < 0) throw ScriptError("not a frame count: " + l.args[0]);
        r.waitFrames(n);
    });
    ScriptRunner::registerCommand("send", [](ScriptRunner&, const ScriptRunner::Line& l) {
        needArgs(l, 2, "send PATH MESSAGE [ARG]");
        // resolve() throws when nothing matches, so target is valid from here on.
        GameObject* target = ScriptRunner::resolve(l.args[0]);
        const std::string& msg = l.args[1];
        Value arg;
        if (l.args.size() > 2) {
            // The argument is everything after the message name.
            size_t at = l.rest.find(msg, l.args[0].size());
            // The search for the message starts behind the path, so a path that contains the
            // message's name does no harm. For "openDoor open 5" it starts at 8, finds "open" at 9
            // and leaves "5".
            std::string text = trim(l.rest.substr(at + msg.size()));
            int i;
            double d;
            // The order decides the type: "3" becomes an int, "3.5" a float, "@Door" the object
            // Door, and other text stays a string. Trying the float first would swallow the ints.
            if (parseInt(text, i))
                arg = Value(i);
            else if (parseDouble(text, d))
                arg = Value(static_cast<float>(d));
            else if (text.size() > 1 && text[0] == '@')
                arg = Value(ScriptRunner::resolve(text.substr(1)));
            else
                arg = Value(text);
        }
        bool handled = false;
        // The components are asked before sending, so that a misspelt message fails the line
        // instead of passing unnoticed.
        for (auto& c : target->components())
            if (c->type().handler(msg)) handled = true;
        if (!handled) throw ScriptError("no component of '" + target->path() + "' handles " + msg);
        target->sendMessage(msg, arg, true);
    });
    ScriptRunner::registerCommand("load", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        needArgs(l, 1, "load SCENE");
        Engine& e = Engine::get();
        // Clears what an earlier load left behind; otherwise the test after loadScene() could
        // blame this line for an old failure.
        e.clearLoadFailed();
        e.clearRefusedScene();
        int idx;
        // The index comes from the first word, but a name is taken from the whole rest, so scene
        // names may contain spaces.
        if (parseInt(l.args[0], idx))
            e.loadScene(idx);
        else
            e.loadScene(l.rest);
        if (e.loadFailed() || !e.refusedScene().empty())
            throw ScriptError("scene " + l.rest + " cannot be loaded");
        // A refused scene leaves the game in another one: the line fails rather than go on there.
        std::string wanted = l.rest;
        // The name is captured by value because the predicate runs in later frames, when the Line
        // passed in may be gone: under "at" it is a local of poll().
        r.waitUntil([wanted] {
            Engine& en = Engine::get();
            // While the load is pending nothing is decided; afterwards a refusal throws, which
            // poll() turns into a failed line.
            if (en.sceneLoadPending()) return false;
            if (!en.refusedScene().empty()) throw ScriptError("scene " + wanted + " cannot be loaded");
            return true;
        });
    });
    ScriptRunner::registerCommand("dump", [](ScriptRunner&, const ScriptRunner::Line& l) {
        needArgs(l, 1, "dump FILE");
        if (l.rest == "-") {
            // One line, flushed at once: the program at the other end of the pipe reads it before it
            // writes the next command.
            std::string text = SceneIO::dump().dump() + "\n";
            // A short write or a failed flush, for example on a closed pipe, fails the line.
            if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
                throw ScriptError("cannot write to standard output");
            return;
        }
        std::ofstream out(l.rest);
        if (!out) throw ScriptError("cannot write " + l.rest);
        out << SceneIO::dump().dump(1) << "\n";
        if (!out) throw ScriptError("cannot write " + l.rest);
    });
    ScriptRunner::registerCommand("until", [](ScriptRunner& r, const ScriptRunner::Line& l) {
        const char* usage = "until PATH FIELD OP VALUE [TIMEOUT]";
        needArgs(l, 4, usage);
        // Extra words are refused because VALUE is a single word; a value with spaces would
        // otherwise have its second word read as the time-out.
        if (l.args.size() > 5) throw ScriptError(std::string("usage: ") + usage);
        auto op = parseOp(l.args[2]);
        if (!op) throw ScriptError("not a comparison: " + l.args[2] + " (==, !=, <, <=, >, >=)");
        double timeout = 60;
        if (l.args.size() == 5 && (!parseDouble(l.args[4], timeout) || timeout <= 0))
            throw ScriptError("not a time-out in seconds: " + l.args[4]);
        // Copies for the predicate, which outlives this call.
        std::string path = l.args[0], field = l.args[1], want = l.args[3];
        // Shared by the two functions below: the check writes what it saw and the time-out message
        // reads it.
        auto last = std::make_shared<std::string>("no object " + path);
        r.waitUntil(
            [path, field, op = *op, want, last] {
                // The object is looked up afresh at each check, so it may appear, vanish or be
                // replaced while the script waits. A missing object keeps the wait going, whereas
                // a missing field makes readField() throw and fails the line.
                GameObject* go = resolveForUntil(path);
                if (!go) {
                    *last = "no object " + path;
                    return false;
                }
                Json got = readField(go, field);
                *last = field + " is " + shown(got);
                return holds(got, op, want);
            },
            timeout, [last] { return *last; });
    });
    ScriptRunner::registerCommand(
        "quit", [](ScriptRunner&, const ScriptRunner::Line&) { Engine::get().requestQuit(); });
    ScriptRunner::registerCommand("resize", [](ScriptRunner&, const ScriptRunner::Line& l) {
        needArgs(l, 2, "resize W H");
        int w, h;
        if (!parseInt(l.args[0], w) || !parseInt(l.args[1], h) || w < 1 || h < 1)
            throw ScriptError("not a size in pixels: " + l.rest);
        Screen::setSize(w, h);
    });
    ScriptRunner::registerCommand("focus", [](ScriptRunner&, const ScriptRunner::Line& l) {
        needArgs(l, 1, "focus in|out");
        if (l.args[0] != "in" && l.args[0] != "out")
            throw ScriptError("focus takes in or out, not " + l.args[0]);
        Application::setFocused(l.args[0] == "in");
    });
}

// Commands whose effect is one queued event or an immediate change: under "at" they do not hold the script.
bool isInputCommand(const std::string& c) {
    // poll() drops any wait these commands set when they run under "at", so that the next line can
    // follow in the same frame.
    return c == "pointer" || c == "key" || c == "wheel" || c == "text" || c == "resize" || c == "focus";
}

// One line of a script taken apart; none for blank lines and comments.
std::optional<ScriptRunner::Line> parseLine(const std::string& raw, int number) {
    std::string t = trim(raw);
    // A "#" counts as a comment only as the first character after blanks; further along it belongs
    // to the arguments, as in tag:TAG#K.
    if (t.empty() || t[0] == '#') return std::nullopt;
    ScriptRunner::Line l;
    l.number = number;
    std::istringstream words(t);
    words >> l.command;
    std::string w;
    while (words >> w)
        l.args.push_back(w);
    // rest keeps the spacing inside the arguments, which the split into words above loses.
    l.rest = trim(t.substr(l.command.size()));
    return l;
}

// Needs at least one argument, the frame number. "at 12 resize 640 480" has the rest "12 resize
// 640 480"; cutting "12" leaves the command resize with the rest "640 480". The outer line number
// is kept for messages.
ScriptRunner::Line innerLine(const ScriptRunner::Line& at) {
    ScriptRunner::Line l;
    l.number = at.number;
    std::string t = trim(at.rest.substr(at.args[0].size()));
    std::istringstream words(t);
    words >> l.command;
    std::string w;
    while (words >> w)
        l.args.push_back(w);
    l.rest = trim(t.substr(l.command.size()));
    return l;
}

} // namespace

void ScriptRunner::registerCommand(const std::string& name, Command c) {
    // A second registration under the same name replaces the first.
    commands()[name] = std::move(c);
}

bool ScriptRunner::loadFile(const std::string& file) {
    if (file == "-") {
        // Nothing is read yet, so true here says only that the input will be followed; the lines
        // come in through poll().
        followStandardInput(true);
        return true;
    }
    std::ifstream in(file);
    if (!in) {
        logf("Script ", file, ": cannot be read");
        failed_ = true;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    loadText(ss.str(), file);
    return true;
}

void ScriptRunner::loadText(const std::string& text, const std::string& label) {
    registerBuiltins();
    label_ = label;
    lines_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Blank lines and comments are counted though not stored, so the numbers in the log match the
    // file.
    while (std::getline(in, raw))
        if (auto l = parseLine(raw, ++number)) lines_.push_back(std::move(*l));
}

void ScriptRunner::followStandardInput(bool block) {
    registerBuiltins();
    label_ = "standard input";
    live_ = true;
    liveBlocking_ = block;
}

bool ScriptRunner::readLiveLine() {
    while (!liveEnded_) {
        // Lines already in the buffer are used up before more is read, since one read can bring
        // several lines or part of one.
        size_t nl = liveBuffer_.find('\n');
        if (nl != std::string::npos) {
            std::string raw = liveBuffer_.substr(0, nl);
            liveBuffer_.erase(0, nl + 1);
            if (auto l = parseLine(raw, ++liveNumber_)) {
                lines_.push_back(std::move(*l));
                return true;
            }
            continue;
        }
        if (!liveBlocking_) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            // A time-out of 0 asks without waiting. A closed pipe also counts as ready, so the
            // read below gets to see the end of the input.
            if (::poll(&p, 1, 0) <= 0) return false; // nothing has arrived: the frame goes on
        }
        char chunk[4096];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // A signal broke off the read; that is not the end of the input.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of input and read errors are treated alike, and nothing is read afterwards.
            liveEnded_ = true;
            // A last line without its line end still counts.
            if (auto l = parseLine(liveBuffer_, ++liveNumber_)) {
                liveBuffer_.clear();
                lines_.push_back(std::move(*l));
                return true;
            }
            return false;
        }
        liveBuffer_.append(chunk, static_cast<size_t>(n));
    }
    return false;
}

void ScriptRunner::waitSeconds(double s) {
    // Stored as a point in time: wait 0.5 at time 2 holds until 2.5.
    waitUntilTime_ = Engine::get().time() + s;
}
void ScriptRunner::waitFrames(long long n) {
    waitUntilFrame_ = Engine::get().frameCount() + n;
}
void ScriptRunner::waitUntil(std::function<bool()> pred) {
    // Sets no deadline. poll() has reset waitDeadline_ to -1 before running the command, so this
    // wait lasts until the predicate holds or throws.
    waitPred_ = std::move(pred);
}
void ScriptRunner::waitUntil(std::function<bool()> pred, double timeoutSeconds,
                             std::function<std::string()> whyNot) {
    waitPred_ = std::move(pred);
    // Unscaled: a paused game still runs out of time.
    waitDeadline_ = Engine::get().unscaledTime() + timeoutSeconds;
    waitTimeout_ = timeoutSeconds;
    waitWhyNot_ = std::move(whyNot);
}

bool ScriptRunner::waiting() const {
    Engine& e = Engine::get();
    // The small tolerance absorbs rounding: many steps of 1/60 may add up to slightly less than
    // the target, which would cost an extra frame.
    if (waitUntilTime_ >= 0 && e.time() < waitUntilTime_ - 1e-9) return true;
    if (waitUntilFrame_ >= 0 && e.frameCount() < waitUntilFrame_) return true;
    if (waitPred_) {
        try {
            // The predicate can be called more than once in a frame, by failHeldLine(), poll() and
            // finished(), so it must give the same answer when repeated.
            if (!waitPred_()) return true;
        } catch (const std::exception& err) {
            // Held: poll fails the line with this.
            waitError_ = err.what();
            return true;
        }
    }
    return false;
}

bool ScriptRunner::failHeldLine() {
    // The held line is the one before next_, so there has to be one; plain time and frame waits
    // cannot fail and are left out.
    if (!waitPred_ || next_ == 0) return false;
    std::string why;
    // waiting() checks the predicate once more at this point, so a condition that comes true right
    // at the deadline still passes. That call may also set waitError_, hence the second test; a
    // thrown error takes precedence over the time-out.
    if (waitError_.empty() && waitDeadline_ >= 0 && waiting() && waitError_.empty() &&
        Engine::get().unscaledTime() >= waitDeadline_ - 1e-9) {
        std::ostringstream secs;
        secs << waitTimeout_;
        why = "timed out after " + secs.str() + " s (" +
              (waitWhyNot_ ? waitWhyNot_() : std::string("not reached")) + ")";
    }
    if (!waitError_.empty()) why = waitError_;
    if (why.empty()) return false;
    const Line& held = lines_[next_ - 1];
    logf("Script ", label_, ":", held.number, ": ", held.command, " ", held.rest, ": ", why);
    failed_ = true;
    return true;
}

long long ScriptRunner::sessionFrame() const {
    return baseFrame_ < 0 ? 0 : Engine::get().frameCount() - baseFrame_;
}

void ScriptRunner::poll() {
    if (failed_) return;
    // The frame of the first poll is frame 0 for "at" lines, whatever the engine's own count is by
    // then.
    if (baseFrame_ < 0) baseFrame_ = Engine::get().frameCount();
    if (failHeldLine()) return;
    while (!waiting()) {
        // Stored lines go first; standard input is asked only when they are used up, and in
        // blocking mode this is where the game stands still.
        if (next_ >= lines_.size() && !(live_ && readLiveLine())) break;
        // The previous line's wait is over, so all its parts are cleared before the next command
        // can set its own.
        waitUntilTime_ = -1;
        waitUntilFrame_ = -1;
        waitPred_ = nullptr;
        waitDeadline_ = -1;
        waitWhyNot_ = nullptr;
        waitError_.clear();
        const Line& at = lines_[next_++];
        try {
            Line inner;
            const Line* l = &at;
            if (at.command == "at") {
                long long n = -1;
                if (at.args.empty() || !parseLong(at.args[0], n) || n < 0)
                    throw ScriptError("usage: at FRAME [COMMAND ...]");
                // If the first poll came at engine frame 3, "at 10" holds until engine frame 13.
                if (sessionFrame() < n) {
                    // Not yet: come back to this line at that frame.
                    waitUntilFrame_ = baseFrame_ + n;
                    // Steps back so that the same line is fetched again once the frame is reached;
                    // by then this test fails and the command runs.
                    --next_;
                    continue;
                }
                // Without a command, "at" is purely a wait that is now over.
                if (at.args.size() == 1) continue;
                inner = innerLine(at);
                if (inner.command == "at") throw ScriptError("at takes one command, not another at");
                l = &inner;
            }
            auto it = commands().find(l->command);
            if (it == commands().end()) throw ScriptError("unknown command \"" + l->command + "\"");
            it->second(*this, *l);
            // l differs from &at only for a command unpacked from an "at" line; the same command
            // on a line of its own keeps its wait.
            if (l != &at && isInputCommand(l->command)) {
                waitUntilTime_ = -1;
                waitUntilFrame_ = -1;
                waitPred_ = nullptr;
            }
        } catch (const std::exception& e) {
            // Logs the outer line as written, including the "at" and its frame number.
            logf("Script ", label_, ":", at.number, ": ", at.command, " ", at.rest, ": ", e.what());
            failed_ = true;
            return;
        }
        // Lines after a quit are not run, and a blocking read cannot hold up the exit.
        if (Engine::get().quitRequested()) return;
    }
    // The loop also ends when a predicate throws; reporting it here fails the line in this frame
    // instead of the next.
    if (!waitError_.empty()) failHeldLine();
}

GameObject* ScriptRunner::tryResolve(const std::string& path) {
    if (path.rfind("tag:", 0) == 0) {
        std::string tag = path.substr(4);
        int k = 0;
        // "tag:Enemy#2" means the third object tagged Enemy, as K counts from 0 and is 0 when left
        // out. The last "#" is the separator, so a tag may itself contain one.
        if (size_t hash = tag.rfind('#'); hash != std::string::npos) {
            if (!parseInt(tag.substr(hash + 1), k) || k < 0) return nullptr;
            tag = tag.substr(0, hash);
        }
        auto all = GameObject::findGameObjectsWithTag(tag);
        return k < static_cast<int>(all.size()) ? all[static_cast<size_t>(k)] : nullptr;
    }
    return GameObject::find(path);
}

GameObject* ScriptRunner::resolve(const std::string& path) {
    GameObject* g = tryResolve(path);
    if (!g) throw ScriptError("no active object matches " + path);
    return g;
}

bool startGame(const RunOptions& o) {
    // The folder is set before the store is opened and the settings are loaded.
    if (!o.dataDir.empty()) DataFolder::set(o.dataDir);
    KeyValueStore::instance(); // opens (or recovers) the store before any scene reads it
    InterfaceSettings::load();
    // The seed goes to the log so that a session can be replayed with --seed.
    Random::seed(o.hasSeed ? o.seed : Random::freshSeed());
    logf("Random seed: ", Random::seedValue());
    Engine& e = Engine::get();
    bool ok = o.scene.empty() ? e.loadSceneNow(0) : e.loadSceneNow(o.scene);
    if (!ok) log("Start: the first scene could not be loaded");
    // prepare runs only after a successful load, and its false counts as a failed start.
    return ok && (!o.prepare || o.prepare());
}

bool startRecording(const RunOptions& o, SessionRecorder& recorder) {
    // No recording asked for is a success, not a failure.
    if (o.record.empty()) return true;
    SessionRecorder::Header h;
    h.seed = Random::seedValue(); // the seed this run started from, given or fresh
    h.scene = o.scene;
    h.version = SWITCHYARD_VERSION;
    return recorder.start(o.record, h);
}

int runHeadless(const RunOptions& o) {
    Engine& e = Engine::get();
    e.headless = true;
    // Returns 1 for a failed start, recording, script or scene load, and 0 for a normal end.
    if (!startGame(o)) return 1;
    SessionRecorder recorder;
    if (!startRecording(o, recorder)) return 1;
    ScriptRunner runner;
    bool haveScript = !o.script.empty();
    if (haveScript && !runner.loadFile(o.script)) return 1;
    const double dt = 1.0 / 60.0;
    while (true) {
        if (haveScript) {
            // Commands run before the frame, so what they change is already in place when
            // e.frame() runs.
            runner.poll();
            if (runner.failed()) return 1;
        }
        if (e.quitRequested()) break;
        // Without quitAfterScript the game goes on after the last line until a quit or the time
        // limit.
        if (haveScript && o.quitAfterScript && runner.finished()) break;
        // The tolerance keeps rounding in the summed steps from adding a frame: a limit of 1
        // second ends after 60 frames.
        if (o.seconds >= 0 && e.unscaledTime() >= o.seconds - 1e-9) break;
        if (e.loadFailed()) return 1;
        recorder.beforeFrame();
        e.frame(dt);
    }
    return e.loadFailed() ? 1 : 0;
}

} // namespace engine
