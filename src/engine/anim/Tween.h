#pragma once
// Tweens: move an object to a point over a number of seconds of game time.
#include "engine/core/Math.h"

#include <functional>

namespace engine {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InOutSine, OutCubic };

/// @brief Moves objects over time. Advanced in the engine's animation step (after LateUpdate) with
/// scaled time, so a time scale of 1e-7 holds them. A tween lives as long as its object, active or not.
class Tween {
  public:
    using Callback = std::function<void()>;

    /// @brief Moves `go` from where it stands to `worldPosition` over `seconds`, landing exactly on it at
    /// the end; cancels an earlier tween of the same object (without its callback). `onComplete` runs after
    /// the last move. seconds <= 0 moves at once. Returns an id (0 for no object).
    static int moveTo(GameObject* go, Vec3 worldPosition, float seconds, Ease ease = Ease::Linear,
                      Callback onComplete = {});
    /// @brief Stops the object's tween where it is; its callback does not run.
    static void cancel(GameObject* go);
    static bool isTweening(const GameObject* go);
    /// @brief The eased fraction for a linear one, both 0..1.
    static float ease(Ease e, float t);

    /// @brief Internal (animation step).
    static void advanceAll(float dt);
};

} // namespace engine
