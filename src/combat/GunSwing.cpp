/*
 * Moves and scales a gun from its present pose to a set one. OnEnable() captures the start, and
 * Update() blends from it until the time is up.
 */
#include "combat/GunSwing.h"

#include <algorithm>

void GunSwing::OnEnable() {
    engine::GameObject* g = gun.get();
    if (!g) return;
    from_ = g->transform().localPosition();
    // Only x is read, as the scale is written back uniformly.
    fromScale_ = g->transform().localScale().x;
    elapsed_ = 0.0f;
    moving_ = true;
}

void GunSwing::Update() {
    engine::GameObject* g = gun.get();
    if (!moving_ || !g) return;
    elapsed_ += engine::Time::deltaTime();
    const float t = seconds > 0.0f ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
    // Smoothstep: a quarter of the time gives about 0.16 of the way.
    const float eased = t * t * (3.0f - 2.0f * t);
    g->transform().setLocalPosition(from_ + (to - from_) * eased);
    g->transform().setLocalScale(engine::Vec3(fromScale_ + (toScale - fromScale_) * eased));
    if (t >= 1.0f) moving_ = false;
}

void GunSwing::declare(engine::TypeBuilder<GunSwing>& t) {
    t.field("gun", &GunSwing::gun)
        .field("to", &GunSwing::to)
        .field("toScale", &GunSwing::toScale)
        .field("seconds", &GunSwing::seconds);
}

SY_COMPONENT(GunSwing);
