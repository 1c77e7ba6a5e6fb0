#pragma once
// A car of a bus level's traffic. It drives round its lane at its own speed, closes up behind the car
// ahead without running into it, and stops short of the bus when the bus stands in its lane, so no car
// ever drives through another car or the bus. The car is a crash for the bus: a bus that runs into one
// (driving on the wrong side, cutting a bend) crashes.
#include "engine/Engine.h"

class TrafficLane;

class TrafficCar : public engine::Component {
  public:
    engine::Ref<engine::GameObject> lane; // the object with the TrafficLane
    float at = 0.0f;                      // where on the lane the car starts, in metres from its first point
    float speed = 6.0f;                   // cruising speed, units per second
    float accel = 3.0f;
    float halfLength = 2.3f;
    float halfWidth = 1.0f;
    float keepGap = 6.0f; // bumper to bumper, standing behind the car ahead or short of the bus

    // State, in the dump.
    float metres = 0.0f;  // where it is on the lane
    float current = 0.0f; // its speed now

    void Start() override;
    void FixedUpdate() override;

    /// @brief Room to drive on before the car must stand: the free road ahead less the gap it keeps.
    float roomAhead() const;

    static void declare(engine::TypeBuilder<TrafficCar>& t);

  private:
    TrafficLane* laneOf() const;
    void place();
};
