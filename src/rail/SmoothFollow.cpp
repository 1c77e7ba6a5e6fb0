#include "rail/SmoothFollow.h"

#include "rail/CameraCover.h"

#include <algorithm>

#include <glm/glm.hpp>

namespace Ardent::RailKit {

void SmoothFollow::LateUpdate() {
    engine::GameObject* t = target.get();
    if (!t) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    const engine::Vec3 targetPos = t->transform().position();

    const float wantedAngle = t->transform().eulerAngles().y;
    // lerpAngle goes the short way round, so a heading from 350 to 10 degrees turns 20 degrees through 0.
    const float angle = engine::math::lerpAngle(self.eulerAngles().y, wantedAngle, rotationDamping * dt);
    const engine::Vec3 back =
        engine::math::fromEuler({0.0f, angle, 0.0f}) * engine::math::kForward * distance;

    // High above a tunnel the camera would pass through the hill over its portals: from before the train
    // reaches a portal until the camera is clear of the last one, it keeps under the roof. Where the camera
    // is, not where it would stand behind the heading: down under cover it is on the train's way, and on a
    // bend out of a cave the place behind the heading swings back over the cave long after the camera is out.
    if (CameraCover::any() || cover_ > 0.0f) {
        const bool under = CameraCover::covers(targetPos) ||
                           CameraCover::covers(cover_ > 0.0f ? self.position() : targetPos - back);
        const float step = dt / kCoverSeconds;
        cover_ = under ? std::min(1.0f, cover_ + step) : std::max(0.0f, cover_ - step);
    }
    const float eased = cover_ * cover_ * (3.0f - 2.0f * cover_);
    const float wantedHeight = targetPos.y + (cover_ > 0.0f ? glm::mix(height, coverHeight, eased) : height);
    const float h = glm::mix(self.position().y, wantedHeight, engine::math::clamp01(heightDamping * dt));

    // Down under cover the camera follows the target's own way back (inside the bore on a bend, behind the
    // wagons), and slides out to its place behind the heading as it rises again.
    record(t, targetPos);
    engine::Vec3 pos = targetPos - back;
    // The slide out is slower than the climb, so the camera is up over the train before it leaves the
    // train's way for its place behind the heading.
    onTrail_ = std::max(eased, onTrail_ - dt / kTrailSeconds);
    if (onTrail_ > 0.0f) {
        const float w = onTrail_ * onTrail_ * (3.0f - 2.0f * onTrail_);
        pos = glm::mix(pos, behindOnTrail(targetPos, back), w);
    }
    pos.y = h;
    self.setPosition(pos);
    self.lookAt(targetPos);
}

namespace {
float flatDistance(engine::Vec3 a, engine::Vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
} // namespace

void SmoothFollow::record(const engine::GameObject* t, engine::Vec3 p) {
    // A new target, or one set down somewhere else, starts a new trail.
    if (t != trailOf_ || (!trail_.empty() && flatDistance(trail_.back(), p) > std::max(distance, 1.0f)))
        trail_.clear();
    trailOf_ = t;
    if (trail_.empty() || flatDistance(trail_.back(), p) >= 0.5f) trail_.push_back(p);
    float length = flatDistance(p, trail_.back());
    size_t keep = trail_.size() - 1;
    while (keep > 0 && length <= distance + 1.0f) {
        length += flatDistance(trail_[keep], trail_[keep - 1]);
        --keep;
    }
    if (keep > 0) trail_.erase(trail_.begin(), trail_.begin() + static_cast<std::ptrdiff_t>(keep));
}

engine::Vec3 SmoothFollow::behindOnTrail(engine::Vec3 targetPos, engine::Vec3 back) const {
    float left = distance;
    engine::Vec3 at = targetPos;
    for (size_t i = trail_.size(); i-- > 0;) {
        const float d = flatDistance(at, trail_[i]);
        if (d >= left && d > 0.0f) return at + (trail_[i] - at) * (left / d);
        left -= d;
        at = trail_[i];
    }
    // A trail shorter than the distance goes on straight back along the heading.
    const float len = glm::length(glm::vec2(back.x, back.z));
    if (len <= 0.0f) return at;
    return at - engine::Vec3(back.x, 0.0f, back.z) * (left / len);
}

void SmoothFollow::declare(engine::TypeBuilder<SmoothFollow>& t) {
    t.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("heightDamping", &SmoothFollow::heightDamping)
        .field("coverHeight", &SmoothFollow::coverHeight);
}

SY_COMPONENT(SmoothFollow);

} // namespace Ardent::RailKit
