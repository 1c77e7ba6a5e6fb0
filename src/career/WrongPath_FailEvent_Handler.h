#pragma once
// Carried by every locomotive template: running into a crash trigger (a wrong path's end, another
// train) blows up where the locomotive is, stops the whole train and fails the level two seconds later.
// Every entry explodes again; the fail dialog opens once.
#include "engine/Engine.h"

class WrongPath_FailEvent_Handler : public engine::Component {
  public:
    static constexpr const char* kTagCrash = "Train_Collided_TriggerFail";
    static constexpr float kFailDelay = 2.0f;
    /// @brief What the fail dialog says of a crash trigger that does not say it itself.
    static constexpr const char* kFailReason = "A crash ended the run.";

    engine::Ref<engine::GameObject> explosionPrefab;
    engine::Ref<engine::GameObject> explosionSpawnPoint;

    void OnTriggerEnter(engine::Collider* other) override;

    static void declare(engine::TypeBuilder<WrongPath_FailEvent_Handler>& t);

  private:
    engine::Routine failLater();
};
