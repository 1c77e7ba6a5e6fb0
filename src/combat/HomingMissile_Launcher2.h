#pragma once
// A homing rocket: every frame it turns toward the aim point of the object tagged "bulletplayer" and
// moves velocity + 2 units along its nose (a step per frame, as the launchers' rockets always flew), and
// it blows up only on the player's vehicle.
#include "engine/Engine.h"

class HomingMissile_Launcher2 : public engine::Component {
  public:
    static constexpr float kBlastSeconds = 5.0f;

    int velocity = 0;
    engine::Ref<engine::GameObject> player, explosion, nozzle;
    bool firestart = false;
    /// @brief The point it flies to (the first child of the aimed-at object).
    engine::Ref<engine::GameObject> check;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<HomingMissile_Launcher2>& t);
};
