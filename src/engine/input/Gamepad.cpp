/*
 * Holds one process-wide controller state that the platform or a script writes through the setters
 * and game code reads through connected(), button() and axis(). Reads give false or 0 while
 * disconnected, whatever is stored. The "gamepad" script command, registered during static
 * initialisation, resolves names and goes through the same setters, so scripted input is clamped
 * and range-checked like real input.
 */
#include "engine/input/Gamepad.h"

#include "engine/script/ScriptRunner.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace engine {

namespace {

struct State {
    bool connected = false;
    bool buttons[static_cast<int>(GamepadButton::Count)] = {};
    float axes[static_cast<int>(GamepadAxis::Count)] = {};
};

State& state() {
    static State s;
    return s;
}

// Both name tables are indexed by enum value, and the lookups run up to Count, so a new button or
// axis needs its name at the same position here.
const char* kButtonNames[] = {"South",        "East",          "West",   "North",    "Back",     "Start",
                              "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
const char* kAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

// Scripts: "gamepad BUTTON down|up" and "gamepad AXIS VALUE" (a controller counts as connected from then on).
[[maybe_unused]] const bool registered = [] {
    ScriptRunner::registerCommand("gamepad", [](ScriptRunner&, const ScriptRunner::Line& l) {
        if (l.args.size() != 2)
            throw ScriptError("gamepad needs a button and down/up, or an axis and a value");
        // Done before the arguments are checked, because stored values are invisible while
        // disconnected. Repeating it keeps buttons already held.
        Gamepad::setConnected(true);
        GamepadButton b = Gamepad::buttonFromName(l.args[0].c_str());
        // Count means the name is no button, so it is tried as an axis next.
        if (b != GamepadButton::Count) {
            if (l.args[1] != "down" && l.args[1] != "up")
                throw ScriptError("gamepad " + l.args[0] + " needs down or up");
            Gamepad::setButton(b, l.args[1] == "down");
            return;
        }
        GamepadAxis a = Gamepad::axisFromName(l.args[0].c_str());
        if (a == GamepadAxis::Count) throw ScriptError("unknown gamepad button or axis '" + l.args[0] + "'");
        char* end = nullptr;
        float v = std::strtof(l.args[1].c_str(), &end);
        // strtof stops at the first character it can't use, so "0.5x" is refused for the "x" left
        // over.
        if (!end || *end) throw ScriptError("gamepad " + l.args[0] + " needs a number");
        Gamepad::setAxis(a, v);
    });
    return true;
}();

} // namespace

bool Gamepad::connected() {
    return state().connected;
}

bool Gamepad::button(GamepadButton b) {
    int i = static_cast<int>(b);
    // The range test comes before the array access, so passing Count reads as not pressed.
    return state().connected && i >= 0 && i < static_cast<int>(GamepadButton::Count) && state().buttons[i];
}

float Gamepad::axis(GamepadAxis a) {
    int i = static_cast<int>(a);
    if (!state().connected || i < 0 || i >= static_cast<int>(GamepadAxis::Count)) return 0.0f;
    return state().axes[i];
}

void Gamepad::setConnected(bool c) {
    // Unplugging drops held buttons and axis values, so they don't reappear when a controller
    // connects again.
    if (!c) reset();
    state().connected = c;
}

void Gamepad::setButton(GamepadButton b, bool down) {
    int i = static_cast<int>(b);
    if (i >= 0 && i < static_cast<int>(GamepadButton::Count)) state().buttons[i] = down;
}

void Gamepad::setAxis(GamepadAxis a, float v) {
    int i = static_cast<int>(a);
    if (i < 0 || i >= static_cast<int>(GamepadAxis::Count)) return;
    const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
    // Triggers have no negative half: -0.4 becomes 0 on LeftTrigger but stays -0.4 on LeftX, and
    // 1.5 becomes 1 on either.
    state().axes[i] = std::clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
}

void Gamepad::reset() {
    state() = State{};
}

GamepadButton Gamepad::buttonFromName(const char* name) {
    for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i)
        if (strcasecmp(name, kButtonNames[i]) == 0) return static_cast<GamepadButton>(i);
    return GamepadButton::Count;
}

GamepadAxis Gamepad::axisFromName(const char* name) {
    for (int i = 0; i < static_cast<int>(GamepadAxis::Count); ++i)
        if (strcasecmp(name, kAxisNames[i]) == 0) return static_cast<GamepadAxis>(i);
    return GamepadAxis::Count;
}

} // namespace engine
