#pragma once
// The state of the first game controller, as the platform last reported it (SDL's game-controller
// mapping: a south/east/west/north face button layout whatever the make). Headless runs and scripts set
// it by hand. Sticks run -1..1 (y down is +1, as SDL reports it), triggers 0..1.
namespace engine {

enum class GamepadButton {
    South,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class Gamepad {
  public:
    static bool connected();
    static bool button(GamepadButton b);
    /// @brief -1..1 for sticks, 0..1 for triggers; 0 when no controller is connected.
    static float axis(GamepadAxis a);

    // Set by the platform (and by tests).
    static void setConnected(bool c);
    static void setButton(GamepadButton b, bool down);
    static void setAxis(GamepadAxis a, float v);
    /// @brief Nothing connected, nothing held.
    static void reset();
    /// @brief Button or axis by name, case-insensitive ("South", "Start", "LeftTrigger"...); Count if
    /// unknown.
    static GamepadButton buttonFromName(const char* name);
    static GamepadAxis axisFromName(const char* name);
};

} // namespace engine
