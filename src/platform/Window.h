#pragma once
// The desktop front end: a window with OpenGL drawing, real sound and the splash clip player.
#include "engine/script/ScriptRunner.h"

#include <string>

namespace platform {

/// @brief What only the window front end takes from the command line.
struct DesktopOptions {
    /// @brief Draw this many frames with no frame cap, log the median and 99th percentile frame
    /// times and quit (0: play normally).
    int benchFrames = 0;
    /// @brief Keep the sound on while the window is in the background.
    bool soundInBackground = false;
};

/// @brief Opens the window, starts the game and runs the loop until the game or the player quits.
/// Returns the process exit code (non-zero when the window, the first scene or the script failed).
int runWindowed(const engine::RunOptions& options, const DesktopOptions& desktop = {});

} // namespace platform
