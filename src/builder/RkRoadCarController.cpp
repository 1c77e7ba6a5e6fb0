#include "builder/RkRoadCarController.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "rail/RkRailBarriersController.h"
#include "rail/SplineWalker.h"
#include "rail/TrackObstacles.h"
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
        .field("wheelBase", &C::wheelBase)
        .field("maxSteerDegrees", &C::maxSteerDegrees)
        .field("speed", &C::speed)
        .field("gasPedal", &C::gasPedal)
        .field("brakePedal", &C::brakePedal)
        .field("waitingAtBarrier", &C::waitingAtBarrier);
}

void RkRoadCarController::OnEnable() {
    showPedals(true);
    // Trains look out for the car where the road crosses the line.
    TrackObstacles::add(gameObject(), gameObject());
    surveyed_ = false;
}
void RkRoadCarController::OnDisable() {
    showPedals(false);
    TrackObstacles::remove(gameObject());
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

namespace {

// Tarmac pieces are boxes named "asphalt..." under the road objects of the pieces.
constexpr const char* kAsphaltMark = "asphalt";
// The car's wheels, from its centre: half the track and half the wheel base (its body is 2 x 4.3).
constexpr float kWheelX = 0.85f;
constexpr float kWheelZ = 1.35f;
// A closed crossing keeps the car's wheels this far from the rails: the lowered arms stand 5 away.
constexpr float kCrossingClear = 5.8f;
// How far the kerb may turn the car along the road in one frame, tried in steps.
constexpr float kKerbTurnDegrees = 12.0f;
constexpr int kKerbSteps = 6;
// How far the kerb pushes the car back toward the road in one frame.
constexpr float kKerbPush = 0.1f;

engine::Vec3 headingOf(float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}

float yawOf(const engine::Transform& t) {
    engine::Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

} // namespace

void RkRoadCarController::survey() {
    tarmac_.clear();
    crossings_.clear();
    for (GameObject* block : GameObject::findGameObjectsWithTag(kTagRailBlock)) {
        // The tarmac reaches a little past its cell to close the joins; at a dead end the road stops at
        // the cell's edge all the same.
        engine::Vec3 cellHalf{1e9f};
        if (auto* box = block->getComponent<engine::BoxCollider>())
            cellHalf = glm::abs(box->size() * block->transform().lossyScale()) * 0.5f;
        const engine::Vec3 cellCentre = block->transform().position();
        block->visit([&](GameObject* g) {
            if (g->name().rfind(kAsphaltMark, 0) != 0) return;
            const engine::Transform& t = g->transform();
            const engine::Vec3 s = glm::abs(t.lossyScale());
            Tarmac m;
            m.centre = t.position();
            m.across = glm::normalize(t.rotation() * engine::Vec3(1, 0, 0));
            m.along = glm::normalize(t.rotation() * engine::Vec3(0, 0, 1));
            m.halfWidth = s.x * 0.5f;
            m.halfLength = s.z * 0.5f;
            m.cellCentre = cellCentre;
            m.cellHalf = cellHalf;
            tarmac_.push_back(m);
        });
        if (!block->getComponent<RkRailBarriersController>()) continue;
        pathNodes* p = block->getComponentInChildren<pathNodes>();
        if (!p || p->nodes.size() < 2 || !p->nodes.front() || !p->nodes.back()) continue;
        crossings_.push_back(
            {block, p->nodes.front()->transform().position(), p->nodes.back()->transform().position()});
    }
    surveyed_ = true;
}

bool RkRoadCarController::onRoad(engine::Vec3 point) {
    if (!surveyed_) survey();
    for (const Tarmac& m : tarmac_) {
        engine::Vec3 d = point - m.centre;
        d.y = 0.0f;
        if (std::fabs(glm::dot(d, m.across)) > m.halfWidth || std::fabs(glm::dot(d, m.along)) > m.halfLength)
            continue;
        if (std::fabs(point.x - m.cellCentre.x) <= m.cellHalf.x &&
            std::fabs(point.z - m.cellCentre.z) <= m.cellHalf.z)
            return true;
    }
    return false;
}

std::vector<engine::Vec3> RkRoadCarController::wheels(engine::Vec3 position, float yawDegrees) {
    const engine::Vec3 f = headingOf(yawDegrees);
    const engine::Vec3 r{f.z, 0.0f, -f.x};
    return {position + f * kWheelZ + r * kWheelX, position + f * kWheelZ - r * kWheelX,
            position - f * kWheelZ + r * kWheelX, position - f * kWheelZ - r * kWheelX};
}

float RkRoadCarController::distanceToLine(const Crossing& c, engine::Vec3 p) {
    engine::Vec3 ab = c.b - c.a, ap = p - c.a;
    ab.y = ap.y = 0.0f;
    const float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-6f) return glm::length(ap);
    // The line runs on over the whole crossing: measured across it.
    const engine::Vec3 q = ap - ab * (glm::dot(ap, ab) / len2);
    return glm::length(q);
}

bool RkRoadCarController::crossingClosed(const Crossing& c) const {
    GameObject* block = c.block.get();
    if (!block) return false;
    auto* b = block->getComponent<RkRailBarriersController>();
    if (b && b->barrierState == RkRailBarriersController::BarrierState::isDown) return true;
    return SplineWalker::isBlockUnderTrain(block);
}

bool RkRoadCarController::mayStand(engine::Vec3 position, float yawDegrees) {
    if (!surveyed_) survey();
    const std::vector<engine::Vec3> to = wheels(position, yawDegrees);
    for (const engine::Vec3& w : to)
        if (!onRoad(w)) return false;
    // A closed crossing: the car may not come nearer the rails than the lowered arms, unless it was over
    // them already when they closed and is clearing the road.
    const engine::Vec3 here = transform().position();
    const std::vector<engine::Vec3> from = wheels(here, yawOf(transform()));
    for (const Crossing& c : crossings_) {
        GameObject* block = c.block.get();
        if (!block) continue;
        if (glm::length(engine::Vec3(position.x, 0, position.z) -
                        engine::Vec3(block->transform().position().x, 0, block->transform().position().z)) >
            30.0f)
            continue;
        if (!crossingClosed(c)) continue;
        float before = 1e9f, after = 1e9f;
        for (const engine::Vec3& w : from)
            before = std::min(before, distanceToLine(c, w));
        for (const engine::Vec3& w : to)
            after = std::min(after, distanceToLine(c, w));
        if (after < kCrossingClear && after < before - 1e-4f) {
            waitingAtBarrier = true;
            return false;
        }
    }
    // Never into a rail vehicle.
    for (const auto& o : TrackObstacles::all()) {
        GameObject* g = o.object.get();
        if (!g || g == gameObject() || !g->activeInHierarchy()) continue;
        const engine::Vec3 c = g->transform().position();
        engine::Vec3 d = c - position;
        d.y = 0.0f;
        const float reach = o.halfSize.z + 3.0f;
        if (glm::dot(d, d) > reach * reach) continue;
        engine::Vec3 f = g->transform().forward();
        f.y = 0.0f;
        f = glm::dot(f, f) > 1e-8f ? glm::normalize(f) : engine::Vec3(0, 0, 1);
        const engine::Vec3 r{f.z, 0.0f, -f.x};
        for (const engine::Vec3& w : to) {
            engine::Vec3 dw = w - c;
            dw.y = 0.0f;
            if (std::fabs(glm::dot(dw, f)) <= o.halfSize.z + 0.3f &&
                std::fabs(glm::dot(dw, r)) <= o.halfSize.x + 0.3f)
                return false;
        }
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

    // The front wheels turn at a steady rate and straighten when let go; the car turns on the circle they
    // give for the distance it rolls, so it turns tight at walking pace and gently at speed.
    steerAngle_ = approach(steerAngle_, steer * maxSteerDegrees, 2.0f * maxSteerDegrees * dt);
    waitingAtBarrier = false;
    if (std::fabs(speed) < 1e-4f) return;

    const float yaw = yawOf(transform());
    const float distance = speed * dt;
    float turn = glm::degrees(distance / std::max(0.1f, wheelBase) * std::tan(glm::radians(steerAngle_)));
    turn = std::clamp(turn, -steerDegreesPerSecond * 2.0f * dt, steerDegreesPerSecond * 2.0f * dt);
    const engine::Vec3 pos = transform().position();
    auto tryMove = [&](float newYaw, float aside) {
        const engine::Vec3 f = headingOf(newYaw);
        const engine::Vec3 to = pos + f * distance + engine::Vec3(f.z, 0.0f, -f.x) * aside;
        if (!mayStand(to, newYaw)) return false;
        transform().setPosition(to);
        transform().setRotation(engine::math::fromEuler({0, newYaw, 0}));
        return true;
    };
    if (tryMove(yaw + turn, 0.0f)) return;
    if (waitingAtBarrier) {
        speed = 0.0f;
        return;
    }
    // At the kerb: turned along the road and pushed back toward its middle, scraping off a little speed,
    // instead of stopping dead.
    const Tarmac* under = nullptr;
    for (const Tarmac& m : tarmac_) {
        engine::Vec3 d = pos - m.centre;
        d.y = 0.0f;
        if (std::fabs(glm::dot(d, m.across)) <= m.halfWidth &&
            std::fabs(glm::dot(d, m.along)) <= m.halfLength) {
            under = &m;
            break;
        }
    }
    if (under) {
        const engine::Vec3 f = headingOf(yaw);
        const engine::Vec3 road = glm::dot(under->along, f) >= 0.0f ? under->along : -under->along;
        float toRoad = glm::degrees(std::atan2(road.x, road.z)) - yaw;
        while (toRoad > 180.0f)
            toRoad -= 360.0f;
        while (toRoad < -180.0f)
            toRoad += 360.0f;
        engine::Vec3 d = pos - under->centre;
        const float offset = glm::dot(d, under->across);
        // "aside" is measured to the car's right.
        const engine::Vec3 right{f.z, 0.0f, -f.x};
        const float towardMiddle = glm::dot(under->across, right) * (offset > 0.0f ? -1.0f : 1.0f);
        for (int k = 1; k <= kKerbSteps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(kKerbSteps);
            const float newYaw = yaw + std::clamp(toRoad, -kKerbTurnDegrees, kKerbTurnDegrees) * t;
            for (float push : {0.0f, kKerbPush, 2.0f * kKerbPush})
                if (tryMove(newYaw, towardMiddle * push)) {
                    speed *= 0.97f;
                    return;
                }
        }
    }
    speed = 0.0f;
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
