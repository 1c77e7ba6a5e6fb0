#include "builder/RkRoadCarController.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "rail/RkRailBarriersController.h"
#include "rail/pathNodes.h"

#include <algorithm>
#include <cmath>

namespace Ardent::RailKit {
SY_COMPONENT(RkRoadCarController);
SY_COMPONENT(RkCarPedal);

using engine::GameObject;

namespace {

GameObject* findIncludingInactive(const std::string& name) {
    GameObject* found = nullptr;
    engine::Engine::get().forEachRoot([&](GameObject* root) {
        if (!found)
            root->visit([&](GameObject* g) {
                if (!found && g->name() == name) found = g;
            });
    });
    return found;
}

float approach(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

} // namespace

void RkRoadCarController::declare(engine::TypeBuilder<RkRoadCarController>& t) {
    using C = RkRoadCarController;
    t.field("maxSpeed", &C::maxSpeed)
        .field("maxReverseSpeed", &C::maxReverseSpeed)
        .field("acceleration", &C::acceleration)
        .field("brakeDeceleration", &C::brakeDeceleration)
        .field("rollingDeceleration", &C::rollingDeceleration)
        .field("steerDegreesPerSecond", &C::steerDegreesPerSecond)
        .field("speed", &C::speed)
        .field("gasPedal", &C::gasPedal)
        .field("brakePedal", &C::brakePedal)
        .field("waitingAtBarrier", &C::waitingAtBarrier);
}

void RkRoadCarController::OnEnable() {
    showPedals(true);
}
void RkRoadCarController::OnDisable() {
    showPedals(false);
}

void RkRoadCarController::showPedals(bool show) {
    if (GameObject* p = findIncludingInactive(kPedalPanel)) p->setActive(show);
}

GameObject* RkRoadCarController::blockUnder(engine::Vec3 point) {
    const float kAbove = 50.0f;
    for (const engine::RaycastHit& h :
         engine::Physics::raycastAll(point + engine::Vec3(0, kAbove, 0), {0, -1, 0}, 2 * kAbove)) {
        for (GameObject* g = h.gameObject(); g; g = g->parent())
            if (g->compareTag(kTagRailBlock)) return g;
    }
    return nullptr;
}

bool RkRoadCarController::mayEnter(GameObject* block, GameObject* current) {
    waitingAtBarrier = false;
    if (!block || !block->transform().find(kRoadMark)) return false;
    if (block == current) return true; // already on it: drive on, and clear a crossing that closes
    if (auto* b = block->getComponent<RkRailBarriersController>();
        b && b->barrierState == RkRailBarriersController::BarrierState::isDown) {
        waitingAtBarrier = true;
        return false;
    }
    return true;
}

void RkRoadCarController::Update() {
    float dt = engine::Time::deltaTime();
    if (dt <= 0) return;
    using engine::Input;
    using engine::Key;
    bool gas = gasPedal || Input::getKey(Key::Up);
    bool brake = brakePedal || Input::getKey(Key::Down);
    float steer = (Input::getKey(Key::Right) ? 1.0f : 0.0f) - (Input::getKey(Key::Left) ? 1.0f : 0.0f);

    if (gas && !brake)
        speed = approach(speed, maxSpeed, acceleration * dt);
    else if (brake && speed > 0.01f)
        speed = approach(speed, 0.0f, brakeDeceleration * dt);
    else if (brake)
        speed = approach(speed, -maxReverseSpeed, acceleration * dt); // stopped: back up
    else
        speed = approach(speed, 0.0f, rollingDeceleration * dt);

    // Steering turns the car only while it rolls, and the right way round when backing up.
    if (steer != 0 && std::fabs(speed) > 0.05f) {
        float rate =
            steerDegreesPerSecond * std::min(1.0f, std::fabs(speed) / 4.0f) * (speed < 0 ? -1.0f : 1.0f);
        transform().rotate({0, steer * rate * dt, 0});
    }
    if (std::fabs(speed) < 1e-4f) return;

    engine::Vec3 fwd = transform().forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-6f) return;
    fwd = glm::normalize(fwd);
    engine::Vec3 pos = transform().position();
    engine::Vec3 next = pos + fwd * speed * dt;
    // The nose (or the tail, backing up) is what meets the next cell first.
    engine::Vec3 probe = next + fwd * (speed > 0 ? 2.2f : -2.2f);
    if (!mayEnter(blockUnder(probe), blockUnder(pos))) {
        speed = 0.0f;
        return;
    }
    transform().setPosition(next);
}

void RkCarPedal::press(bool down) {
    auto* car = GameObject::findObjectOfType<RkRoadCarController>();
    if (!car) return;
    if (pedal == Pedal::Gas)
        car->gasPedal = down;
    else
        car->brakePedal = down;
}

void RkCarPedal::OnPointerDown(const engine::PointerEventData&) {
    press(true);
}
void RkCarPedal::OnPointerUp(const engine::PointerEventData&) {
    press(false);
}
void RkCarPedal::OnDisable() {
    press(false);
}

} // namespace Ardent::RailKit
