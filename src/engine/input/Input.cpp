/*
 * Queues raw input events and turns them into the per-frame state that game code polls. The push
 * functions append to the queue, beginFrame() hands it out, and the caller feeds each event back
 * through the matching apply function. Presses and releases are stored as the frame number in
 * which they happened, so the Down and Up queries compare that number with the current frame and
 * need no clearing. Scroll and typed text are sums over a frame and are emptied by beginFrame(),
 * which must therefore run before the apply calls.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

constexpr size_t kKeys = static_cast<size_t>(Key::Count);

// Everything clearState() and reset() replace in one assignment. The observer is kept outside, so
// it survives both.
struct State {
    std::array<bool, kKeys> held{};
    std::array<long long, kKeys> downFrame{};
    std::array<long long, kKeys> upFrame{};
    Vec2 mouse{0.0f};
    bool pointerHeld = false;
    long long pointerDownFrame = -1, pointerUpFrame = -1;
    Vec2 scroll{0.0f};
    std::string typed;
    std::vector<InputEvent> queue;
    // The arrays start out as zeros, which would read as an edge on every key in a frame numbered
    // 0; -1 means no edge yet.
    State() {
        downFrame.fill(-1);
        upFrame.fill(-1);
    }
};
State& state() {
    static State s;
    return s;
}
long long frame() {
    return Time::frameCount();
}
size_t idx(Key k) {
    return static_cast<size_t>(k);
}
// Shuts out None and Count. Callers test this before using idx(), since Count would index one past
// the arrays.
bool valid(Key k) {
    return k > Key::None && k < Key::Count;
}

// Order matters: keyName() searches the first 20 entries, and the last two are short forms for
// parsing. Put a new key before "Ctrl" and raise that 20 with it.
const std::array<std::pair<const char*, Key>, 22> kNamed = {{
    {"Escape", Key::Escape},
    {"Enter", Key::Enter},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"Tab", Key::Tab},
    {"Space", Key::Space},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
    {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},
    {"LeftCtrl", Key::LeftCtrl},
    {"RightCtrl", Key::RightCtrl},
    {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift},
    {"LeftAlt", Key::LeftAlt},
    {"RightAlt", Key::RightAlt},
    {"Ctrl", Key::LeftCtrl},
    {"Shift", Key::LeftShift},
}};
// Accepted by keyFromName() but not given back by keyName(): "Back" parses to Key::Escape, whose
// name is "Escape".
const std::array<std::pair<const char*, Key>, 5> kAliases = {{
    {"Back", Key::Escape},
    {"Esc", Key::Escape},
    {"Return", Key::Enter},
    {"Alt", Key::LeftAlt},
    {"Control", Key::LeftCtrl},
}};

bool sameNoCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "Esc" does not match "Escape". The view need not be
    // null-terminated, hence the check against its size.
    return i == a.size() && !b[i];
}

} // namespace

bool Input::getKey(Key k) {
    return valid(k) && state().held[idx(k)];
}
bool Input::getKeyDown(Key k) {
    // A tap whose down and up arrive in one frame's queue makes both getKeyDown() and getKeyUp()
    // true in that frame, while getKey() is already false.
    return valid(k) && state().downFrame[idx(k)] == frame();
}
bool Input::getKeyUp(Key k) {
    return valid(k) && state().upFrame[idx(k)] == frame();
}

bool Input::anyKey() {
    for (bool h : state().held)
        if (h) return true;
    // The pointer counts as a key here and in anyKeyDown().
    return state().pointerHeld;
}

bool Input::anyKeyDown() {
    for (long long f : state().downFrame)
        if (f == frame()) return true;
    return state().pointerDownFrame == frame();
}

bool Input::ctrl() {
    return getKey(Key::LeftCtrl) || getKey(Key::RightCtrl);
}
bool Input::shift() {
    return getKey(Key::LeftShift) || getKey(Key::RightShift);
}

Vec2 Input::mousePosition() {
    return state().mouse;
}
bool Input::getMouseButton(int button) {
    return button == 0 && state().pointerHeld;
}
bool Input::getMouseButtonDown(int button) {
    return button == 0 && state().pointerDownFrame == frame();
}
bool Input::getMouseButtonUp(int button) {
    return button == 0 && state().pointerUpFrame == frame();
}
Vec2 Input::mouseScrollDelta() {
    return state().scroll;
}
const std::string& Input::inputString() {
    return state().typed;
}

namespace {
std::function<void(const InputEvent&)>& observer() {
    // Allocated once and not deleted, so it remains valid while other statics are destroyed at
    // exit.
    static auto* f = new std::function<void(const InputEvent&)>;
    return *f;
}
void queue(InputEvent e) {
    // The observer runs before the event is moved into the queue, while its text is still intact.
    if (observer()) observer()(e);
    state().queue.push_back(std::move(e));
}
} // namespace

void Input::setObserver(std::function<void(const InputEvent&)> f) {
    observer() = std::move(f);
}

void Input::pushPointer(PointerAction action, Vec2 pixel) {
    InputEvent e;
    e.type = InputEvent::Type::Pointer;
    e.action = action;
    e.position = pixel;
    queue(std::move(e));
}

void Input::pushKey(Key k, bool down) {
    // Dropped before queueing, so the observer doesn't see invalid keys either; pushText() does
    // the same with empty text.
    if (!valid(k)) return;
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = k;
    e.down = down;
    queue(std::move(e));
}

void Input::pushText(std::string utf8) {
    if (utf8.empty()) return;
    InputEvent e;
    e.type = InputEvent::Type::Text;
    e.text = std::move(utf8);
    queue(std::move(e));
}

void Input::pushScroll(Vec2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::Scroll;
    e.scroll = delta;
    queue(std::move(e));
}

Key Input::keyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Relies on the letters being consecutive in Key: "c" is upper-cased, 'C' - 'A' is 2, and
        // A + 2 is Key::C. Digits and function keys need the same of their ranges.
        if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        bool digits = true;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9')
                digits = false;
            else
                n = n * 10 + (c - '0');
        }
        // "f5" gives n = 5 and so F1 + 4. "F13" fails the range test, matches no table entry below
        // and ends as Key::None.
        if (digits && n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
    if (name.size() == 6 && sameNoCase(name.substr(0, 5), "Alpha") && name[5] >= '0' && name[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (name[5] - '0'));
    for (auto& [n, k] : kNamed)
        if (sameNoCase(name, n)) return k;
    for (auto& [n, k] : kAliases)
        if (sameNoCase(name, n)) return k;
    return Key::None;
}

// The result can be passed back to keyFromName() to get the same key. Digits come out in the long
// form, "Alpha3" rather than "3".
const char* Input::keyName(Key k) {
    static const std::array<const char*, 26> letters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                        "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                        "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const std::array<const char*, 10> digits = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                                       "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    static const std::array<const char*, 12> fkeys = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                      "F7", "F8", "F9", "F10", "F11", "F12"};
    int i = static_cast<int>(k);
    if (k >= Key::A && k <= Key::Z) return letters[static_cast<size_t>(i - static_cast<int>(Key::A))];
    if (k >= Key::Alpha0 && k <= Key::Alpha9)
        return digits[static_cast<size_t>(i - static_cast<int>(Key::Alpha0))];
    if (k >= Key::F1 && k <= Key::F12) return fkeys[static_cast<size_t>(i - static_cast<int>(Key::F1))];
    for (size_t n = 0; n < 20; ++n) // the named keys, without the short aliases at the end
        if (kNamed[n].second == k) return kNamed[n].first;
    return "None";
}

void Input::clearState() {
    State& s = state();
    // The queue is set aside while the rest is rebuilt. Held keys are forgotten without an up
    // edge, and a release still queued for one of them is later ignored by applyKey().
    std::vector<InputEvent> queue = std::move(s.queue);
    s = State();
    s.queue = std::move(queue);
}

void Input::reset() {
    state() = State();
}

std::vector<InputEvent> Input::beginFrame() {
    State& s = state();
    s.scroll = Vec2(0.0f);
    s.typed.clear();
    std::vector<InputEvent> out;
    // Swapping leaves an empty queue behind, so events pushed while the caller works through this
    // batch wait for the next beginFrame().
    out.swap(s.queue);
    return out;
}

void Input::applyKey(Key k, bool down) {
    if (!valid(k)) return;
    State& s = state();
    // Only a change of state makes an edge: repeated downs from a held key leave downFrame alone,
    // and an up for a key not held does nothing.
    if (down && !s.held[idx(k)]) {
        s.held[idx(k)] = true;
        s.downFrame[idx(k)] = frame();
    } else if (!down && s.held[idx(k)]) {
        s.held[idx(k)] = false;
        s.upFrame[idx(k)] = frame();
    }
}

void Input::applyPointer(PointerAction action, Vec2 pixel) {
    State& s = state();
    // The position is taken from every action, so a press or release also moves the pointer; Move
    // changes nothing else.
    s.mouse = pixel;
    if (action == PointerAction::Down && !s.pointerHeld) {
        s.pointerHeld = true;
        s.pointerDownFrame = frame();
    } else if (action == PointerAction::Up && s.pointerHeld) {
        s.pointerHeld = false;
        s.pointerUpFrame = frame();
    }
}

void Input::applyText(const std::string& utf8) {
    // Appended, as one frame may bring several text events: "a" then "b" reads as "ab".
    // applyScroll() adds up its steps likewise.
    state().typed += utf8;
}
void Input::applyScroll(Vec2 delta) {
    state().scroll += delta;
}
size_t Input::pendingEvents() {
    return state().queue.size();
}

} // namespace engine
