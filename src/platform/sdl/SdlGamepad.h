#pragma once
// Game controllers through SDL's game-controller API: the first one connected drives the engine's
// Gamepad state; it may be plugged in and out while the game runs.
#include <SDL.h>

namespace platform {

/// @brief Starts SDL's controller subsystem and opens a controller already plugged in. False if the
/// subsystem is missing (the game runs on without controllers).
bool initGamepads();
/// @brief Takes controller events (added, removed, buttons, axes); false for any other event.
bool handleGamepadEvent(const SDL_Event& ev);
void closeGamepads();

} // namespace platform
