#pragma once
// SDL key codes to the engine's keys.
#include "engine/input/Input.h"

#include <SDL_keycode.h>

namespace platform::sdl {

/// @brief The engine key of an SDL key code; Key::None for keys the game does not know.
engine::Key toEngineKey(SDL_Keycode code);

} // namespace platform::sdl
