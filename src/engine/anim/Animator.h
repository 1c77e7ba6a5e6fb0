#pragma once
// The animator: runs an AnimatorController's state machine on its object (format in AnimationClip.h).
#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// @brief Plays the states of `controller` and follows its transitions.
///
/// Advances once a frame after every LateUpdate (the engine's animation step) by the frame's scaled time
/// x `speed`, so a time scale of 1e-7 holds it still. Each step: transitions are tried (a trigger set this
/// frame takes effect in this step), then the current state's time advances, events passed on the way are
/// called, and the pose at the new time is put on the objects. A state that does not loop holds its last
/// pose; its normalized time goes on growing past 1 (as does a looping one's: 2.5 = half way through the
/// third round).
///
/// Triggers stay set until a transition consumes them or ResetTrigger clears them. Names that are not
/// parameters (or states, for Play) are logged with the object's path and change nothing.
///
/// Deactivating the object (or disabling the animator) stops it; unless keepStateOnDisable, it starts
/// over in the default state with the parameters at their defaults when it is enabled again.
class Animator : public Component {
  public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.0f;
    bool keepStateOnDisable = false;

    /// @brief The hash that the int overloads take (same as animatorHash).
    static int StringToHash(std::string_view name) { return animatorHash(name); }

    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    /// @brief True while a trigger waits to be consumed.
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    /// @brief Jumps to a state at a normalized time (0 = its start); the pose follows at the next step.
    void Play(std::string_view stateName, float normalizedTime = 0.0f);
    void Play(int stateHash, float normalizedTime = 0.0f);

    /// @brief The current state's name ("" without a controller).
    const std::string& currentStateName() const;
    bool isInState(std::string_view name) const;
    /// @brief Seconds in the current state / its length.
    float normalizedTime() const;
    /// @brief Seconds spent in the current state.
    float stateTime() const { return static_cast<float>(elapsed_); }

    /// @brief Internal (animation step): advances by dt scaled seconds.
    void advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void declare(TypeBuilder<Animator>& t);

  private:
    // Named handlers, so scene bindings and scripts can drive an animator by name.
    void setTriggerHandler(std::string name) { SetTrigger(name); }
    void resetTriggerHandler(std::string name) { ResetTrigger(name); }
    void playHandler(std::string state) { Play(state); }
    bool bind() const;
    int param(std::string_view name, AnimatorController::ParamKind kind, const char* what) const;
    int paramByHash(int hash, AnimatorController::ParamKind kind, const char* what) const;
    void restart() const;
    void enter(int state, double elapsed) const;
    bool tryTransitions();
    bool conditionsHold(const AnimatorController::Transition& t) const;

    // The state machine follows `controller`; it is (re)built lazily when that changes, also from
    // const queries.
    mutable std::shared_ptr<AnimatorController> bound_;
    AnimationTargets targets_;
    mutable std::vector<char> values_; // per parameter: the bool, or whether the trigger is set
    mutable int state_ = -1;
    mutable double elapsed_ = 0;
    mutable bool entered_ = false; // the state was just entered: events at its start are still due
    mutable unsigned entries_ = 0; // counts state entries, so events stop when a handler changes state
    bool needsRestart_ = false;
    bool registered_ = false;
};

} // namespace engine
