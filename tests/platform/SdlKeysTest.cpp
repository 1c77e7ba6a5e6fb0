/*
 * Runs a table of SDL keycodes through toEngineKey and compares each result with the expected
 * engine key, including pairs that share one key and keycodes that must give Key::None.
 */
#include "platform/sdl/SdlKeys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace {

using engine::Key;
using platform::sdl::toEngineKey;

TEST(SdlKeys, ReachTheEngineAsItsOwnKeysWithEscapeAndAndroidBackAsTheBackKey) {
    // Letters, digits and function keys are sampled at both ends of their runs; F13, one past F12,
    // must already give None.
    struct Case {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape},
        {SDLK_a, Key::A},
        {SDLK_j, Key::J},
        {SDLK_z, Key::Z},
        {SDLK_0, Key::Alpha0},
        {SDLK_9, Key::Alpha9},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_RETURN, Key::Enter},
        {SDLK_KP_ENTER, Key::Enter},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_DELETE, Key::Delete},
        {SDLK_SPACE, Key::Space},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_HOME, Key::Home},
        {SDLK_END, Key::End},
        {SDLK_LCTRL, Key::LeftCtrl},
        {SDLK_RSHIFT, Key::RightShift},
        {SDLK_LALT, Key::LeftAlt},
        {SDLK_CAPSLOCK, Key::None},
        {SDLK_F13, Key::None},
        {SDLK_KP_5, Key::None},
    };
    // A wrong row does not stop the loop, so one run reports them all.
    for (const Case& c : cases)
        EXPECT_EQ(toEngineKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl) << " (" << c.sdl << ")";
}

} // namespace
