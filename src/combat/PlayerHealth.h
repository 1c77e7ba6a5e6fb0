#pragma once
// The player's health bar at an enemy position: shown while anything stays in the position's volume,
// drained by every stay while the shoot button is on screen (the enemy fires back while the train stands
// to fight), refilled when something leaves. An empty bar fails the level.
#include "engine/Engine.h"

class Gameplay_Script_Handler;
namespace engine {
class Image;
}

class PlayerHealth : public engine::Component {
  public:
    static constexpr float kDrainPerStay = 0.0001f;
    static constexpr const char* kFailReason =
        "The armour gave out under enemy fire: shoot the target sooner.";

    engine::Ref<Gameplay_Script_Handler> gsh;
    engine::Ref<engine::Image> HealthBar, Outerbar;
    engine::Ref<engine::GameObject> ShootButton;

    void Awake() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<PlayerHealth>& t);
};
