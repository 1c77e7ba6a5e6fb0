#pragma once
// Animation: the simple clip player `Animation`, and (included here) the animator, tweens and the
// waypoint mover.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/anim/WaypointMover.h"
#include "engine/core/Object.h"

#include <memory>

namespace engine {

/// @brief Plays one clip on its object: from the start each time it becomes enabled and active (with
/// playAutomatically), in the engine's animation step with scaled time. Disabling it stops it where it
/// is. A clip that does not loop stops at its end (isPlaying() false) and holds its last pose; its
/// events go to the object's components as an animator's do.
class Animation : public Component {
  public:
    std::shared_ptr<AnimationClip> clip;
    bool playAutomatically = true;

    /// @brief Plays the clip from its start.
    void Play();
    /// @brief Stops where it is; the pose stays.
    void Stop();
    bool isPlaying() const { return playing_; }
    /// @brief Seconds since the clip started.
    float time() const { return static_cast<float>(elapsed_); }

    /// @brief Internal (animation step).
    void advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void declare(TypeBuilder<Animation>& t);

  private:
    double elapsed_ = 0;
    bool playing_ = false;
    bool entered_ = false;
    bool registered_ = false;
};

} // namespace engine
