#pragma once
// Internal to the animation folder: the per-frame animation step and the event walk that the animator
// and the clip player share.
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"

#include <functional>

namespace engine::detail {

/// @brief Adds an animator or clip player to the animation step (once; it leaves when disabled or gone).
/// @param listed its own flag, cleared when the step lets it go
void joinAnimationStep(Component* c, bool* listed);

/// @brief Calls, on `target`, the events of `clip` that lie in (from, to] of unwrapped play time (a
/// looping clip repeats them every length). Stops early when `goOn` turns false.
void fireClipEvents(GameObject* target, const AnimationClip& clip, double from, double to,
                    const std::function<bool()>& goOn);

/// @brief Where in the clip the pose is taken after `elapsed` seconds of play.
float clipSampleTime(const AnimationClip& clip, double elapsed);

} // namespace engine::detail
