#include "rail/SmoothFollow.h"

#include <glm/glm.hpp>

namespace Ardent::RailKit {

void SmoothFollow::LateUpdate() {
    engine::GameObject* t = target.get();
    if (!t) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& self = transform();
    const engine::Vec3 targetPos = t->transform().position();

    const float wantedAngle = t->transform().eulerAngles().y;
    const float wantedHeight = targetPos.y + height;
    // lerpAngle goes the short way round, so a heading from 350 to 10 degrees turns 20 degrees through 0.
    const float angle = engine::math::lerpAngle(self.eulerAngles().y, wantedAngle, rotationDamping * dt);
    const float h = glm::mix(self.position().y, wantedHeight, engine::math::clamp01(heightDamping * dt));

    engine::Vec3 pos =
        targetPos - engine::math::fromEuler({0.0f, angle, 0.0f}) * engine::math::kForward * distance;
    pos.y = h;
    self.setPosition(pos);
    self.lookAt(targetPos);
}

void SmoothFollow::declare(engine::TypeBuilder<SmoothFollow>& t) {
    t.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("heightDamping", &SmoothFollow::heightDamping);
}

SY_COMPONENT(SmoothFollow);

} // namespace Ardent::RailKit
