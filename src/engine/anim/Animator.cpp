/*
 * Runs a controller's state machine for one object and drives its clips from it. Setters and Play
 * only change parameter values or the current state; the pose and the events follow when advance
 * is next called by the animation step. That call tries transitions, moves time on, fires the
 * events passed and applies the pose, in this order. Lookups go through bind, which rebuilds the
 * runtime state when the controller pointer has changed, so parameter and state indices fit the
 * bound controller. Enabling joins the step, and disabling marks the animator for a restart.
 */
#include "engine/anim/Animator.h"

#include "engine/Log.h"
#include "engine/anim/AnimationStep.h"

namespace engine {

SY_COMPONENT(Animator);

using ParamKind = AnimatorController::ParamKind;

void Animator::declare(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable);
    t.handler("SetTrigger", &Animator::setTriggerHandler)
        .handler("ResetTrigger", &Animator::resetTriggerHandler)
        .handler("Play", &Animator::playHandler);
    // Reports a pending trigger as true, in the same way as a bool.
    t.state([](const Animator& a) {
        Json params = Json::object();
        if (a.bind())
            for (size_t i = 0; i < a.bound_->parameters.size() && i < a.values_.size(); ++i)
                params[a.bound_->parameters[i].name] = a.values_[i] != 0;
        return Json{{"state", a.currentStateName()},
                    {"normalizedTime", a.normalizedTime()},
                    {"parameters", std::move(params)}};
    });
}

// Compares pointers, so editing a controller in place does not restart the machine, while
// assigning another one resets state and parameters. Call it before using bound_, values_ or
// state_.
bool Animator::bind() const {
    if (controller != bound_) {
        bound_ = controller;
        restart();
    }
    return bound_ != nullptr;
}

void Animator::restart() const {
    values_.clear();
    state_ = -1;
    if (!bound_) return;
    // One value per parameter, in the same order, so a parameter index also indexes values_.
    // Triggers start cleared even if the controller gives them a default of true.
    for (const auto& p : bound_->parameters)
        values_.push_back(p.kind == ParamKind::Bool && p.defaultValue);
    enter(bound_->defaultState, 0.0);
}

// The entry count rises even when a state is entered again, which lets advance notice a replay
// that leaves state_ unchanged.
void Animator::enter(int state, double elapsed) const {
    state_ = state;
    elapsed_ = elapsed;
    entered_ = true;
    ++entries_;
}

static const char* kindName(ParamKind k) {
    return k == ParamKind::Trigger ? "trigger" : "bool";
}

// Returns an index that is valid in values_, or -1 after logging. A parameter of the wrong kind
// counts as not found, so SetBool cannot set a trigger.
int Animator::param(std::string_view name, ParamKind kind, const char* what) const {
    if (!bind()) {
        logf("Animator.", what, "(\"", name, "\"): the animator on '", gameObject()->path(),
             "' has no controller");
        return -1;
    }
    int i = bound_->parameterIndex(name);
    if (i < 0 || bound_->parameters[static_cast<size_t>(i)].kind != kind) {
        logf("Animator.", what, ": parameter '", name, "' is not a ", kindName(kind), " of the controller '",
             bound_->name, "' (object '", gameObject()->path(), "')");
        return -1;
    }
    return i;
}

int Animator::paramByHash(int hash, ParamKind kind, const char* what) const {
    if (!bind()) {
        logf("Animator.", what, "(", hash, "): the animator on '", gameObject()->path(),
             "' has no controller");
        return -1;
    }
    int i = bound_->parameterIndexByHash(hash);
    if (i < 0 || bound_->parameters[static_cast<size_t>(i)].kind != kind) {
        logf("Animator.", what, ": no ", kindName(kind), " parameter with hash ", hash,
             " in the controller '", bound_->name, "' (object '", gameObject()->path(), "')");
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = param(name, ParamKind::Trigger, "SetTrigger"); i >= 0) values_[static_cast<size_t>(i)] = 1;
}
void Animator::SetTrigger(int hash) {
    if (int i = paramByHash(hash, ParamKind::Trigger, "SetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = param(name, ParamKind::Trigger, "ResetTrigger"); i >= 0) values_[static_cast<size_t>(i)] = 0;
}
void Animator::ResetTrigger(int hash) {
    if (int i = paramByHash(hash, ParamKind::Trigger, "ResetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)] = 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = param(name, ParamKind::Bool, "SetBool"); i >= 0) values_[static_cast<size_t>(i)] = value;
}
void Animator::SetBool(int hash, bool value) {
    if (int i = paramByHash(hash, ParamKind::Bool, "SetBool"); i >= 0)
        values_[static_cast<size_t>(i)] = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = param(name, ParamKind::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)];
}
bool Animator::GetBool(int hash) const {
    int i = paramByHash(hash, ParamKind::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)];
}
bool Animator::isTriggerSet(std::string_view name) const {
    int i = param(name, ParamKind::Trigger, "isTriggerSet");
    return i >= 0 && values_[static_cast<size_t>(i)];
}
// Accepts either kind and does not log an unknown name, unlike the getters.
bool Animator::hasParameter(std::string_view name) const {
    return bind() && bound_->parameterIndex(name) >= 0;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!bind()) {
        logf("Animator.Play(\"", stateName, "\"): the animator on '", gameObject()->path(),
             "' has no controller");
        return;
    }
    int s = bound_->stateIndex(stateName);
    if (s < 0) {
        logf("Animator.Play: state '", stateName, "' is not in the controller '", bound_->name, "' (object '",
             gameObject()->path(), "')");
        return;
    }
    // Turns the normalized time into seconds: 0.5 in a state 0.8 long starts at 0.4. Parameters
    // and waiting triggers stay as they are.
    enter(s, static_cast<double>(normalizedTime) * bound_->states[static_cast<size_t>(s)].clip->length);
}

void Animator::Play(int stateHash, float normalizedTime) {
    if (!bind()) {
        logf("Animator.Play(", stateHash, "): the animator on '", gameObject()->path(),
             "' has no controller");
        return;
    }
    int s = bound_->stateIndexByHash(stateHash);
    if (s < 0) {
        logf("Animator.Play: no state with hash ", stateHash, " in the controller '", bound_->name,
             "' (object '", gameObject()->path(), "')");
        return;
    }
    enter(s, static_cast<double>(normalizedTime) * bound_->states[static_cast<size_t>(s)].clip->length);
}

const std::string& Animator::currentStateName() const {
    // Static because the name is returned by reference.
    static const std::string none;
    if (!bind() || state_ < 0) return none;
    return bound_->states[static_cast<size_t>(state_)].name;
}

bool Animator::isInState(std::string_view name) const {
    // Without the state check, an empty name would match an animator that has no state.
    return bind() && state_ >= 0 && currentStateName() == name;
}

float Animator::normalizedTime() const {
    if (!bind() || state_ < 0) return 0.0f;
    double len = bound_->states[static_cast<size_t>(state_)].clip->length;
    // A state without length counts as finished once a step has run in it, so an exitTime of 1
    // lets it go on the step after it was entered.
    if (len <= 0) return entered_ ? 0.0f : 1.0f;
    return static_cast<float>(elapsed_ / len);
}

bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    if (t.from < 0 && t.to == state_ && !t.toSelf) return false;
    if (t.trigger >= 0 && !values_[static_cast<size_t>(t.trigger)]) return false;
    if (t.boolParam >= 0 && static_cast<bool>(values_[static_cast<size_t>(t.boolParam)]) != t.boolValue)
        return false;
    // The small tolerance keeps rounding in the summed frame times from delaying an exit by a
    // frame: 0.9999995 already passes for 1.
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime - 1e-6f) return false;
    return true;
}

bool Animator::tryTransitions() {
    // "any" transitions come first, then the current state's own, each in file order.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& t : bound_->transitions) {
            if ((pass == 0) != (t.from < 0)) continue;
            if (pass == 1 && t.from != state_) continue;
            if (!conditionsHold(t)) continue;
            // Only the winning transition consumes its trigger; other triggers that are set keep
            // waiting.
            if (t.trigger >= 0) values_[static_cast<size_t>(t.trigger)] = 0;
            enter(t.to, 0.0);
            return true;
        }
    return false;
}

void Animator::advance(float dt) {
    if (!bind() || state_ < 0) return;
    // One transition a step: a chain of them takes a frame each, and a cycle cannot hang the game.
    tryTransitions();
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(state_)].clip;
    const unsigned entry = entries_;
    // Events fire in (from, to], which leaves out the start itself. Stepping back a hair on entry
    // includes it: after entering at 0, an event at 0 lies above -1e-9 and fires.
    double from = entered_ ? elapsed_ - 1e-9 : elapsed_;
    // Cleared before the events run, since a handler that calls Play sets it again for the new
    // state.
    entered_ = false;
    elapsed_ += static_cast<double>(dt) * speed;
    // Time has already moved on here, so a Play from a handler is not overwritten. The changed
    // entry count then stops the old clip's remaining events.
    detail::fireClipEvents(gameObject(), clip, from, elapsed_,
                           [&] { return entries_ == entry && isActiveAndEnabled(); });
    // A handler may have played another state or switched the animator off.
    if (!isActiveAndEnabled() || state_ < 0) return;
    // Looked up again because a handler may have changed the state; the pose then comes from the
    // new state at its entry time.
    const AnimationClip& now = *bound_->states[static_cast<size_t>(state_)].clip;
    now.apply(gameObject(), detail::clipSampleTime(now, elapsed_), &targets_);
}

void Animator::OnEnable() {
    // The first enable does not restart, so parameters set before it survive. After a disable,
    // those set in the meantime are lost unless keepStateOnDisable is on.
    if (needsRestart_ && !keepStateOnDisable) {
        // Picks up a controller assigned while disabled, as restart works on bound_ alone.
        bind();
        restart();
    }
    needsRestart_ = false;
    detail::joinAnimationStep(this, &registered_);
}

// Only marks the restart, so queries made while disabled still see the old state.
void Animator::OnDisable() {
    needsRestart_ = true;
}

} // namespace engine
