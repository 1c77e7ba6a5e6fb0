#include "career/BusDrive.h"

#include "career/BusRoute.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/WrongPath_FailEvent_Handler.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "kit/ProgressKeys.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace {
constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr float kShownPerUnit = 3.6f;   // the display reads like kilometres per hour
constexpr float kKerbFullScrub = 15.0f; // degrees into the kerb at which it scrubs its full share
} // namespace

void BusDrive::Awake() {
    // The bus belongs to the bus levels; in the others it is not there at all.
    if (!Gameplay_Script_Handler::isBusLevel(ProgressKeys::Selected_level.get()))
        gameObject()->setActive(false);
}

void BusDrive::Start() {
    placeAtStart();
    if (auto* a = getComponent<engine::AudioSource>()) a->Play();
}

void BusDrive::placeAtStart() {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (!g) return;
    const int level = g->selectedLevel_Prefs;
    if (level < 0 || level >= static_cast<int>(g->totalLevels.size())) return;
    engine::GameObject* root = g->totalLevels[static_cast<size_t>(level)].get();
    if (!root || root->transform().childCount() < 4) return;
    engine::GameObject* spawn = root->transform().child(2);
    route_ = root->transform().child(3)->getComponentInChildren<BusRoute>(true);
    engine::Vec3 p = spawn->transform().position();
    p.y = rideHeight;
    transform().setPosition(p);
    heading = spawn->transform().eulerAngles().y;
    transform().setEulerAngles({0.0f, heading, 0.0f});
    speed = lock = 0.0f;
    crashed = false;
}

BusRoute* BusDrive::route() const {
    return route_.get();
}

bool BusDrive::laneLock(float steer, float& follow, bool& bends) const {
    BusRoute* r = route();
    if (!r) return false;
    const engine::Vec3 p = transform().position();
    const float h = heading * kDegToRad;
    const engine::Vec3 fwd{std::sin(h), 0.0f, std::cos(h)};
    engine::Vec3 here, alongHere, ahead, alongAhead;
    if (!r->nearest(p, here, alongHere) || !r->nearest(p + fwd * lookAhead, ahead, alongAhead)) return false;
    // Only along the way the road runs: turned round, the right-hand lane is the other one.
    if (glm::dot(glm::vec2(fwd.x, fwd.z), glm::vec2(alongHere.x, alongHere.z)) < 0.3f) return false;
    const engine::Vec3 target = ahead + engine::Vec3{alongAhead.z, 0.0f, -alongAhead.x} * laneOffset;
    const glm::vec2 to{target.x - p.x, target.z - p.z};
    const float dist = glm::length(to);
    if (dist < 1.0f) return false;
    // Pure pursuit: the arc through the bus and the aim point.
    const float alpha = std::remainder(std::atan2(to.x, to.y) - h, glm::two_pi<float>());
    follow = glm::degrees(std::atan(2.0f * wheelBase * std::sin(alpha) / dist));
    follow = std::clamp(follow, -maxLock, maxLock);
    // The road ahead against where the bus points: a bend still to be taken, not the last degrees of one
    // the bus has already come round.
    const float turn =
        glm::degrees(std::remainder(std::atan2(alongAhead.x, alongAhead.z) - h, glm::two_pi<float>()));
    bends = (steer > 0.0f ? turn : -turn) > 3.0f;
    return true;
}

float BusDrive::lockAt(float v) const {
    return maxLock / (1.0f + std::fabs(v) / lockFade);
}

void BusDrive::setAnalog(float throttle, float brake, float steer) {
    aThrottle_ = std::clamp(throttle, 0.0f, 1.0f);
    aBrake_ = std::clamp(brake, 0.0f, 1.0f);
    aSteer_ = std::clamp(steer, -1.0f, 1.0f);
}

void BusDrive::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* hit = other ? other->gameObject() : nullptr;
    if (!hit || !hit->compareTag(WrongPath_FailEvent_Handler::kTagCrash)) return;
    // The crash itself (the bang and the fail dialog) is the crash handler's; the bus just stands.
    crashed = true;
    speed = 0.0f;
}

void BusDrive::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    if (crashed) {
        speed = 0.0f;
        if (engine::Text* t = speedText.get()) t->text = "0";
        return;
    }
    const float throttle = std::max(gas_ ? 1.0f : 0.0f, aThrottle_);
    const float brake = std::max(brake_ ? 1.0f : 0.0f, aBrake_);
    float steer = aSteer_ + (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
    steer = std::clamp(steer, -1.0f, 1.0f);

    // Longitudinal: pull fades to nothing at the top speed; the brake opposes the motion. A brake held
    // from moving forward stops the bus; backing up takes a fresh press at a standstill.
    if (brake == 0.0f) stopLatch_ = false;
    if (brake > 0.0f && speed > 0.05f) stopLatch_ = true;
    float accel = 0.0f;
    if (speed >= -0.05f) accel += throttle * pull * std::max(0.0f, 1.0f - speed / topSpeed);
    if (brake > 0.0f) {
        if (speed > 0.05f)
            accel -= brake * brakeDecel;
        else if (throttle == 0.0f && !stopLatch_)
            accel -= brake * pull * 0.5f * std::max(0.0f, 1.0f - (-speed) / reverseSpeed); // backing up
    }
    const float resist = rolling + drag * speed * speed;
    float next = speed + accel * dt;
    // Resistance only slows: it never turns the bus round.
    if (next > 0.0f)
        next = std::max(0.0f, next - resist * dt);
    else if (next < 0.0f)
        next = std::min(0.0f, next + resist * dt);
    if (stopLatch_ && next < 0.0f) next = 0.0f;
    speed = std::clamp(next, -reverseSpeed, topSpeed);

    // Steering: the wheel turns at a limited rate toward the lock the speed allows, or, with a key held
    // through a bend, toward the lock that keeps the lane.
    float wanted = steer * lockAt(speed);
    const bool held = std::fabs(steer) > 0.99f && speed > 0.5f;
    float follow = 0.0f;
    bool bends = false;
    if (held && laneLock(steer, follow, bends)) {
        // Taken up only where the lane lies the key's way: a key pressed to straighten the bus up before a
        // bend the other way, or to pull back toward the lane, steers as pressed.
        if (bends && (steer > 0.0f ? follow > 0.5f : follow < -0.5f)) laneHold = true;
        if (laneHold) wanted = steer > 0.0f ? std::max(0.0f, follow) : std::min(0.0f, follow);
    } else {
        laneHold = false;
    }
    const float step = steerRate * dt;
    lock += std::clamp(wanted - lock, -step, step);
    heading += glm::degrees(speed / wheelBase * std::tan(lock * kDegToRad)) * dt;

    engine::Vec3 p = transform().position();
    const engine::Vec3 fwd{std::sin(heading * kDegToRad), 0.0f, std::cos(heading * kDegToRad)};
    p += fwd * (speed * dt);

    onKerb = false;
    if (BusRoute* r = route()) {
        engine::Vec3 c, along;
        if (r->nearest(p, c, along)) {
            glm::vec2 off{p.x - c.x, p.z - c.z};
            const float d = glm::length(off);
            const float limit = std::max(0.0f, r->halfWidth - halfWidthOfBus);
            if (d > limit && d > 0.0f) {
                off *= limit / d;
                p.x = c.x + off.x;
                p.z = c.z + off.y;
                onKerb = true;
                // The kerb turns the bus along the road (whichever way along it is heading).
                float roadHeading = glm::degrees(std::atan2(along.x, along.z));
                float diff = std::remainder(roadHeading - heading, 360.0f);
                if (std::fabs(diff) > 90.0f) diff = std::remainder(diff + 180.0f, 360.0f);
                // Only pushing into the kerb scrubs speed, the more the steeper: a bus that runs along it
                // (as it does through a tight bend) would otherwise grind to a halt within a second or two.
                speed *= 1.0f - (1.0f - kerbScrub) * std::min(1.0f, std::fabs(diff) / kKerbFullScrub);
                heading += diff * kerbTurn;
            }
            p.y = c.y + rideHeight;
        }
    }
    transform().setPosition(p);
    transform().setEulerAngles({0.0f, heading, 0.0f});

    // Wheels roll with the distance and the front ones show the lock.
    wheelTurn_ += glm::degrees(speed * dt / wheelRadius);
    wheelTurn_ = std::fmod(wheelTurn_, 360.0f);
    for (auto& w : frontWheels)
        if (engine::GameObject* o = w.get()) o->transform().setLocalEulerAngles({wheelTurn_, lock, 0.0f});
    for (auto& w : rearWheels)
        if (engine::GameObject* o = w.get()) o->transform().setLocalEulerAngles({wheelTurn_, 0.0f, 0.0f});

    if (auto* a = getComponent<engine::AudioSource>()) a->pitch = 0.7f + 0.6f * std::fabs(speed) / topSpeed;
    if (engine::Text* t = speedText.get())
        t->text = std::to_string(std::lround(std::fabs(speed) * kShownPerUnit));
}

void BusDrive::declare(engine::TypeBuilder<BusDrive>& t) {
    t.field("topSpeed", &BusDrive::topSpeed)
        .field("reverseSpeed", &BusDrive::reverseSpeed)
        .field("pull", &BusDrive::pull)
        .field("brakeDecel", &BusDrive::brakeDecel)
        .field("rolling", &BusDrive::rolling)
        .field("drag", &BusDrive::drag)
        .field("wheelBase", &BusDrive::wheelBase)
        .field("maxLock", &BusDrive::maxLock)
        .field("lockFade", &BusDrive::lockFade)
        .field("steerRate", &BusDrive::steerRate)
        .field("halfWidthOfBus", &BusDrive::halfWidthOfBus)
        .field("kerbScrub", &BusDrive::kerbScrub)
        .field("kerbTurn", &BusDrive::kerbTurn)
        .field("wheelRadius", &BusDrive::wheelRadius)
        .field("rideHeight", &BusDrive::rideHeight)
        .field("laneOffset", &BusDrive::laneOffset)
        .field("lookAhead", &BusDrive::lookAhead)
        .field("frontWheels", &BusDrive::frontWheels)
        .field("rearWheels", &BusDrive::rearWheels)
        .field("speedText", &BusDrive::speedText)
        .field("speed", &BusDrive::speed)
        .field("lock", &BusDrive::lock)
        .field("heading", &BusDrive::heading)
        .field("onKerb", &BusDrive::onKerb)
        .field("crashed", &BusDrive::crashed)
        .field("laneHold", &BusDrive::laneHold);
    t.handler("gasDown", &BusDrive::gasDown)
        .handler("gasUp", &BusDrive::gasUp)
        .handler("brakeDown", &BusDrive::brakeDown)
        .handler("brakeUp", &BusDrive::brakeUp)
        .handler("steerLeftDown", &BusDrive::steerLeftDown)
        .handler("steerLeftUp", &BusDrive::steerLeftUp)
        .handler("steerRightDown", &BusDrive::steerRightDown)
        .handler("steerRightUp", &BusDrive::steerRightUp);
}

SY_COMPONENT(BusDrive);
