#pragma once
// What became of a scene load that was refused.
//
// A load asked for while a scene runs (Engine::loadScene) that cannot be built, from a damaged or missing
// file or a bad build index, does not end the game: it goes back to the main menu (build index 1),
// loaded afresh, or starts the running scene again when the menu is the one refused, or, if neither
// loads, stays in the running scene. Engine::loadFailed() is then left false; it is set only when there
// is no scene to go on in (at start) and by a failed Engine::loadSceneNow.
#include <string>

namespace engine {

/// @brief Name of the scene last refused (its file's stem, or "#N" for a bad build index), or empty.
const std::string& refusedScene();
/// @brief Forgets the last refusal (Engine::reset does too).
void clearRefusedScene();

} // namespace engine
