/*
 * Feeds one game controller into the engine's Gamepad state. initGamepads starts SDL's controller
 * subsystem and tries the devices already there; after that handleGamepadEvent opens, reads and
 * closes the controller as events arrive. Both open through the same helper, which keeps the first
 * controller it gets and ignores others while that one is held. The handle and its instance id are
 * set and cleared together, and button and axis events count only when they carry that id.
 */
#include "platform/sdl/SdlGamepad.h"

#include "engine/Log.h"
#include "engine/input/Gamepad.h"

namespace platform {

namespace {

SDL_GameController* g_pad = nullptr;
// SDL's instance ids start at 0, so -1 matches no event while no controller is held.
SDL_JoystickID g_padId = -1;

// Does nothing while a controller is held. SDL also announces devices that were present at
// startup, so the same device can come here twice, from initGamepads and from its added event.
void open(int deviceIndex) {
    if (g_pad || !SDL_IsGameController(deviceIndex)) return;
    g_pad = SDL_GameControllerOpen(deviceIndex);
    if (!g_pad) {
        engine::logf("Gamepad: could not open controller ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    g_padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad));
    engine::Gamepad::setConnected(true);
    const char* name = SDL_GameControllerName(g_pad);
    engine::logf("Gamepad: connected ", name ? name : "controller");
}

engine::GamepadButton mapButton(Uint8 b) {
    using engine::GamepadButton;
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
        return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
        return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
        return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK:
        return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
        return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GamepadButton::DpadRight;
    default:
        // Buttons without an engine counterpart, such as stick presses, become Count, which
        // handleGamepadEvent passes on to setButton unfiltered.
        return GamepadButton::Count;
    }
}

engine::GamepadAxis mapAxis(Uint8 a) {
    using engine::GamepadAxis;
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return GamepadAxis::RightTrigger;
    default:
        return GamepadAxis::Count;
    }
}

} // namespace

bool initGamepads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine::logf("Gamepad: no controller support: ", SDL_GetError());
        return false;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        open(i);
    return true;
}

bool handleGamepadEvent(const SDL_Event& ev) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // In an added event "which" is a device index, as open expects; in the removed event below
        // it is an instance id, so it is compared with g_padId instead.
        open(ev.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g_pad && ev.cdevice.which == g_padId) {
            SDL_GameControllerClose(g_pad);
            g_pad = nullptr;
            g_padId = -1;
            engine::Gamepad::setConnected(false);
            engine::log("Gamepad: disconnected");
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (ev.cbutton.which == g_padId)
            engine::Gamepad::setButton(mapButton(ev.cbutton.button), ev.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // SDL axis values run from -32768 to 32767, so 32767 becomes 1.0 and 16384 about 0.5; no
        // dead zone is applied here.
        if (ev.caxis.which == g_padId)
            engine::Gamepad::setAxis(mapAxis(ev.caxis.axis), ev.caxis.value / 32767.0f);
        return true;
    default:
        return false;
    }
}

// Works without a held controller too. It has to run before SDL_Quit, while the handle is still
// valid.
void closeGamepads() {
    if (g_pad) SDL_GameControllerClose(g_pad);
    g_pad = nullptr;
    g_padId = -1;
    engine::Gamepad::setConnected(false);
}

} // namespace platform
