/*
 * Runs one clip against a clock: Play resets it, and advance moves it on, fires the events passed
 * and then poses the object.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationStep.h"

namespace engine {

SY_COMPONENT(Animation);

void Animation::declare(TypeBuilder<Animation>& t) {
    t.field("clip", &Animation::clip).field("playAutomatically", &Animation::playAutomatically);
    t.handler("Play", &Animation::Play).handler("Stop", &Animation::Stop);
}

void Animation::Play() {
    elapsed_ = 0;
    entered_ = true;
    playing_ = clip != nullptr;
    if (isActiveAndEnabled()) detail::joinAnimationStep(this, &registered_);
}

void Animation::Stop() {
    playing_ = false;
}

void Animation::advance(float dt) {
    if (!playing_ || !clip) return;
    std::shared_ptr<AnimationClip> c = clip; // a handler may swap the clip
    // Right after a start the span begins just below zero, so an event at time 0 lies inside it
    // and not on its edge.
    double from = entered_ ? elapsed_ - 1e-9 : elapsed_;
    entered_ = false;
    elapsed_ += dt;
    const double start = elapsed_;
    detail::fireClipEvents(gameObject(), *c, from, elapsed_, [&] {
        // False once a handler has stopped, restarted or disabled this player.
        return playing_ && !entered_ && elapsed_ == start && isActiveAndEnabled();
    });
    // A handler may have restarted, stopped or switched off the player.
    if (entered_ || !playing_ || !isActiveAndEnabled()) return;
    c->apply(gameObject(), detail::clipSampleTime(*c, elapsed_));
    // Tested after apply, so the end pose is set before playing stops.
    if (!c->loop && elapsed_ >= c->length) playing_ = false;
}

void Animation::OnEnable() {
    if (playAutomatically) Play();
    detail::joinAnimationStep(this, &registered_);
}

void Animation::OnDisable() {
    playing_ = false;
}

} // namespace engine
