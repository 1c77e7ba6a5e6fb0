#pragma once
// A point of a passenger's path that rides with a doorway of the player's train (or the bus), so the
// passengers walk to the doors wherever the train has come to rest.
#include "engine/Engine.h"

class WagonDoorPoint : public engine::Component {
  public:
    /// @brief Index into the locomotive's wagons; below 0: the bus.
    int wagon = 0;
    /// @brief To the vehicle's right (negative: left) of its centre line.
    float lateral = 0.0f;
    /// @brief Ahead of the vehicle's centre.
    float along = 0.0f;
    /// @brief The point's height (the platform's top).
    float height = 0.0f;

    void FixedUpdate() override;
    /// @brief Puts the point beside its doorway now; false when there is no such vehicle.
    bool follow();

    static void declare(engine::TypeBuilder<WagonDoorPoint>& t);
};
