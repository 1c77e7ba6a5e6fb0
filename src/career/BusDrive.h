#pragma once
// The bus of the bus levels and how it drives.
//
// A single-track ("bicycle") model, stepped with the physics: the throttle pulls with a force that
// fades toward the top speed, the brake holds against the motion and, at a standstill, backs the bus
// up slowly; rolling resistance and air drag slow it when nothing is pressed. The steering wheel turns
// toward the wanted lock at a limited rate, and the lock shrinks as the speed grows, so the bus turns
// tightly in the yard and gently on the open road. The heading changes by speed / wheelbase x tan(lock).
// The wheels stay on the ground: the bus rides at the height of its road, and the road keeps it: beyond
// the edge of the surface the bus is set back onto the edge, scrubs speed and is turned along the road,
// like a kerb.
//
// A held steering key (or the stick held over) in a bend keeps the bus in its lane: a key gives no
// more than full lock, and full lock at a walking pace turns far tighter than the lane, so a slow bus
// would cut across the oncoming lane. Once the key is held with the road bending that way, the wheel
// is turned to follow the right-hand lane a little ahead, at whatever speed, until the key is let go.
// Held on a straight it steers as before, so the bus can still pull over.
#include "engine/Engine.h"

#include <vector>

namespace engine {
class Text;
}
class BusRoute;

class BusDrive : public engine::Component {
  public:
    float topSpeed = 16.0f; // units per second (about 58 on the speed display)
    float reverseSpeed = 4.0f;
    float pull = 4.5f; // acceleration at a standstill with the throttle full
    float brakeDecel = 9.0f;
    float rolling = 0.15f; // deceleration with nothing pressed, on top of the drag
    float drag = 0.004f;   // per unit of speed squared
    float wheelBase = 6.6f;
    float maxLock = 34.0f;   // degrees of front-wheel lock at a standstill
    float lockFade = 9.0f;   // the lock halves at this speed
    float steerRate = 90.0f; // degrees per second the wheel turns
    float halfWidthOfBus = 1.3f;
    float kerbScrub = 0.985f; // speed kept per step against the kerb
    float kerbTurn = 0.15f;   // share of the angle to the road the kerb turns the bus per step
    float wheelRadius = 0.6f;
    float rideHeight = 0.12f;
    float laneOffset = 2.3f; // the middle of the bus's lane, right of the road's centre line
    float lookAhead = 10.0f; // how far ahead a held key aims along the lane
    std::vector<engine::Ref<engine::GameObject>> frontWheels;
    std::vector<engine::Ref<engine::GameObject>> rearWheels;
    engine::Ref<engine::Text> speedText;

    // State, in the dump.
    float speed = 0.0f;
    float lock = 0.0f;
    float heading = 0.0f; // degrees about +y
    bool onKerb = false;
    bool crashed = false;  // ran into a car or a barrier: it stands until the level is left
    bool laneHold = false; // a held key is following the lane through a bend

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // Held buttons of the bus controls.
    void gasDown() { gas_ = true; }
    void gasUp() { gas_ = false; }
    void brakeDown() { brake_ = true; }
    void brakeUp() { brake_ = false; }
    void steerLeftDown() { left_ = true; }
    void steerLeftUp() { left_ = false; }
    void steerRightDown() { right_ = true; }
    void steerRightUp() { right_ = false; }
    /// @brief Keyboard and gamepad for this step: throttle and brake 0..1, steering -1 (left) .. 1 (right).
    void setAnalog(float throttle, float brake, float steer);

    /// @brief The lock available at a speed, in degrees.
    float lockAt(float v) const;
    /// @brief Puts the bus at the start of the active bus level's road.
    void placeAtStart();

    static void declare(engine::TypeBuilder<BusDrive>& t);

  private:
    BusRoute* route() const;
    /// The lock that aims at the lane ahead, and whether the road bends toward the held side there.
    bool laneLock(float steer, float& follow, bool& bends) const;
    bool gas_ = false, brake_ = false, left_ = false, right_ = false;
    float aThrottle_ = 0.0f, aBrake_ = 0.0f, aSteer_ = 0.0f;
    float wheelTurn_ = 0.0f;
    bool stopLatch_ = false;
    engine::Ref<BusRoute> route_;
};
