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
    // reaches a portal until the camera is clear of the last one, it keeps under the roof.
    if (CameraCover::any() || cover_ > 0.0f) {
        const bool under = CameraCover::covers(targetPos) || CameraCover::covers(targetPos - back);
        const float step = dt / kCoverSeconds;
        cover_ = under ? std::min(1.0f, cover_ + step) : std::max(0.0f, cover_ - step);
    }
    const float eased = cover_ * cover_ * (3.0f - 2.0f * cover_);
    const float wantedHeight = targetPos.y + (cover_ > 0.0f ? glm::mix(height, coverHeight, eased) : height);
    const float h = glm::mix(self.position().y, wantedHeight, engine::math::clamp01(heightDamping * dt));

    engine::Vec3 pos = targetPos - back;
    pos.y = h;
    self.setPosition(pos);
    self.lookAt(targetPos);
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
