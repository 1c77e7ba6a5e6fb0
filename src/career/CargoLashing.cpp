/*
 * Parents itself to one wagon of the player's train, then estimates sideways acceleration from its
 * own change of position and heading between physics steps. Once the smoothed value passes the
 * limit, the crates are detached and given rigid bodies, and measuring ends for good.
 */
#include "career/CargoLashing.h"

#include "career/CargoFallScript.h"
#include "career/Gameplay_Script_Handler.h"
#include "engine/physics/Physics.h"
#include "rail/SplineWalker.h"

#include <cmath>
#include <glm/glm.hpp>
#include <vector>

using engine::GameObject;

namespace {
constexpr float kSmoothing = 0.15f; // share of a new reading per physics step
constexpr float kPi = 3.14159265f;
} // namespace

void CargoLashing::Start() {
    attach();
}

bool CargoLashing::attach() {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    GameObject* p = g ? g->player.get() : nullptr;
    auto* w = p ? p->getComponent<Ardent::RailKit::SplineWalker>() : nullptr;
    if (!w || wagonIndex < 0 || wagonIndex >= static_cast<int>(w->allLocomotorVagonsList.size()))
        return false;
    GameObject* wagon = w->allLocomotorVagonsList[static_cast<size_t>(wagonIndex)].get();
    if (!wagon) return false;
    transform().setParent(wagon, false);
    transform().setLocalPosition({0.0f, roofHeight, 0.0f});
    transform().setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    attached_ = true;
    return true;
}

void CargoLashing::FixedUpdate() {
    if (loose) return;
    // Start may run before the player or its wagon can be found, so attaching is retried every
    // step until it succeeds.
    if (!attached_ && !attach()) return;
    const float dt = engine::Time::fixedDeltaTime();
    if (dt <= 0.0f) return;
    const engine::Vec3 here = transform().position();
    const engine::Vec3 fwd = transform().forward();
    const float yaw = std::atan2(fwd.x, fwd.z);
    // The first step after attaching has nothing to compare with, so it only records position and
    // yaw.
    if (measured_) {
        const engine::Vec3 v = (here - lastPosition_) / dt;
        float turn = yaw - lastYaw_;
        // Yaw jumps at the half turn: going from 3.1 to -3.1 gives -6.2, which wraps to about
        // 0.08.
        while (turn > kPi)
            turn -= 2 * kPi;
        while (turn < -kPi)
            turn += 2 * kPi;
        // Speed times turning rate: the push a curve gives what rides on the roof.
        const float reading = glm::length(glm::vec2(v.x, v.z)) * std::fabs(turn) / dt;
        // Smoothing keeps a single jolt from counting in full: under a steady reading of 12, a
        // limit of 9 is passed on the ninth step.
        sideAccel += (reading - sideAccel) * kSmoothing;
        lastVelocity_ = v;
        lastTurn_ = turn;
        if (sideAccel > sideAccelLimit) breakLoose();
    }
    lastPosition_ = here;
    lastYaw_ = yaw;
    measured_ = true;
}

void CargoLashing::breakLoose() {
    if (loose) return;
    loose = true;
    // The outside of the curve: turning right (the heading growing) throws to the left.
    const engine::Vec3 right = transform().right();
    const engine::Vec3 outward = lastTurn_ >= 0.0f ? -right : right;
    // Gathered first, because unparenting changes the list of children being walked.
    std::vector<GameObject*> crates;
    for (GameObject* c : transform().children())
        if (c->getComponent<CargoFallScript>()) crates.push_back(c);
    for (GameObject* c : crates) {
        c->transform().setParent(static_cast<GameObject*>(nullptr), true);
        auto* body = c->addComponent<engine::Rigidbody>();
        body->mass = 40.0f;
        // lastVelocity_ is set just before the limit check, so the crates leave at the wagon's
        // current speed, plus the outward throw and a small upward kick.
        body->setVelocity(lastVelocity_ + outward * throwSpeed + engine::Vec3(0.0f, 2.0f, 0.0f));
    }
    engine::log("Cargo: the crates broke loose");
}

void CargoLashing::declare(engine::TypeBuilder<CargoLashing>& t) {
    t.field("wagonIndex", &CargoLashing::wagonIndex)
        .field("sideAccelLimit", &CargoLashing::sideAccelLimit)
        .field("roofHeight", &CargoLashing::roofHeight)
        .field("throwSpeed", &CargoLashing::throwSpeed)
        .field("sideAccel", &CargoLashing::sideAccel)
        .field("loose", &CargoLashing::loose);
}

SY_COMPONENT(CargoLashing);
