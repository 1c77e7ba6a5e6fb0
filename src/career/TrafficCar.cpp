#include "career/TrafficCar.h"

#include "career/BusDrive.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/TrafficLane.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace {
// The bus is looked for this far ahead along the lane; its half length, nose to tail.
constexpr float kLookAhead = 40.0f;
constexpr float kBusHalfLength = 5.0f;
constexpr float kBusHalfWidth = 1.3f;
} // namespace

TrafficLane* TrafficCar::laneOf() const {
    engine::GameObject* o = lane.get();
    return o ? o->getComponent<TrafficLane>() : nullptr;
}

void TrafficCar::Start() {
    metres = at;
    current = speed;
    if (TrafficLane* l = laneOf()) {
        l->join(this);
        metres = l->wrap(at);
    }
    place();
}

float TrafficCar::roomAhead() const {
    TrafficLane* l = laneOf();
    if (!l || l->length() <= 0.0f) return kLookAhead;
    float free = kLookAhead;
    for (const auto& ref : l->cars()) {
        const TrafficCar* other = ref.get();
        if (!other || other == this || !other->gameObject()->activeInHierarchy()) continue;
        const float ahead = l->wrap(other->metres - metres);
        free = std::min(free, ahead - halfLength - other->halfLength);
    }
    // The bus counts where any part of it (nose, middle or tail) stands across this lane ahead, as seen
    // along the lane, so a bend between them does not hide it or put it in the way.
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get())
        if (engine::GameObject* bus = g->Bus.get(); bus && bus->activeInHierarchy()) {
            const engine::Vec3 c = bus->transform().position();
            const engine::Vec3 f = bus->transform().forward();
            const engine::Vec3 parts[3] = {c + f * (kBusHalfLength - 1.0f), c,
                                           c - f * (kBusHalfLength - 1.0f)};
            const float reach = halfWidth + kBusHalfWidth + 0.1f;
            for (float d = 0.0f; d <= std::min(free + halfLength, kLookAhead); d += 1.0f) {
                const engine::Vec3 q = l->pointAt(metres + halfLength + d);
                bool blocked = false;
                for (const engine::Vec3& b : parts)
                    blocked = blocked || std::hypot(b.x - q.x, b.z - q.z) < reach;
                if (blocked) {
                    free = std::min(free, d);
                    break;
                }
            }
        }
    return free - keepGap;
}

void TrafficCar::FixedUpdate() {
    TrafficLane* l = laneOf();
    if (!l || l->length() <= 0.0f) return;
    const float dt = engine::Time::fixedDeltaTime();
    const float room = roomAhead();
    // The speed it may have and still stand within the room left, braking firmly.
    const float allowed = std::clamp(std::sqrt(std::max(0.0f, room) * 2.0f * 6.0f), 0.0f, speed);
    if (current > allowed)
        current = allowed;
    else
        current = std::min(allowed, current + accel * dt);
    metres = l->wrap(metres + current * dt);
    place();
}

void TrafficCar::place() {
    TrafficLane* l = laneOf();
    if (!l || l->length() <= 0.0f) return;
    transform().setPosition(l->pointAt(metres));
    const engine::Vec3 f = l->directionAt(metres);
    transform().setEulerAngles({0.0f, glm::degrees(std::atan2(f.x, f.z)), 0.0f});
}

void TrafficCar::declare(engine::TypeBuilder<TrafficCar>& t) {
    t.field("lane", &TrafficCar::lane)
        .field("at", &TrafficCar::at)
        .field("speed", &TrafficCar::speed)
        .field("accel", &TrafficCar::accel)
        .field("halfLength", &TrafficCar::halfLength)
        .field("halfWidth", &TrafficCar::halfWidth)
        .field("keepGap", &TrafficCar::keepGap)
        .field("metres", &TrafficCar::metres)
        .field("current", &TrafficCar::current);
}

SY_COMPONENT(TrafficCar);
