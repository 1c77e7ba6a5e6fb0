#pragma once
// Whether a pointer aimed at an object would reach it, by the checks the script's click makes: the
// aim point (the centre of its UI rectangle, or of its collider as the camera that draws it sees it)
// is on the screen, and what a press there hits is the object, a child or a parent of it, and takes
// pointer events. Nothing is pressed.
#include "engine/core/Object.h"

#include <string>

namespace engine {

struct PointerReach {
    bool reachable = false;
    /// @brief Where the pointer would land (screen pixels, origin top-left), when it can be aimed at all.
    Vec2 point{0.0f};
    /// @brief Why not, in one sentence; empty when reachable.
    std::string why;
};

PointerReach pointerReach(GameObject* go);

} // namespace engine
