#pragma once
// Crates lashed on the roof of one of the player's wagons. Taken through a curve too fast (more side
// acceleration than the lashing holds) they break loose and fly off; a crate that lands on the ground
// fails the run (CargoFallScript on each crate).
#include "engine/Engine.h"

class CargoLashing : public engine::Component {
  public:
    int wagonIndex = 1;
    /// @brief Side acceleration (units/s^2) the lashing holds.
    float sideAccelLimit = 9.0f;
    float roofHeight = 4.2f;
    /// @brief Sideways speed the crates leave the roof with, outward of the curve.
    float throwSpeed = 4.0f;
    // State, in the dump.
    float sideAccel = 0.0f;
    bool loose = false;

    void Start() override;
    void FixedUpdate() override;
    /// @brief Lets the crates go: each keeps the wagon's velocity and is thrown to the outside.
    void breakLoose();

    static void declare(engine::TypeBuilder<CargoLashing>& t);

  private:
    bool attach();
    bool attached_ = false;
    bool measured_ = false;
    engine::Vec3 lastPosition_{0.0f};
    engine::Vec3 lastVelocity_{0.0f};
    float lastYaw_ = 0.0f;
    float lastTurn_ = 0.0f;
};
