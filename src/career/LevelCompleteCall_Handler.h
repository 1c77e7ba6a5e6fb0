#pragma once
// Carried by the player's vehicle (every locomotive template and the bus). While the vehicle stays in a
// trigger it looks at the trigger's tag: coming to rest in the end zone ends the level, coming to rest on
// a pick-up stop marker halts the train for the pick-up doors. `once` blocks both until the pick-up
// doors close again.
#include "engine/Engine.h"

class LevelCompleteCall_Handler : public engine::Component {
  public:
    static constexpr const char* kTagEndZone = "LevelComplete_Call";
    static constexpr const char* kTagStop = "Train_Stop";
    /// @brief Below this speed the vehicle counts as at rest on an end zone or a stop marker.
    static constexpr float kRestSpeed = 0.5f;
    static constexpr float kTrainEndWait = 2.0f;
    static constexpr float kLevel1CutSceneWait = 30.0f;
    static constexpr float kBusEndWait = 0.5f;
    static constexpr float kStopSettle = 0.1f;

    bool once = false;
    int selectedLevel_Prefs = 1;

    void Start() override;
    void OnTriggerStay(engine::Collider* other) override;

    /// @brief The vehicle's speed: its walker's on a train, the bus's own on the bus.
    float vehicleSpeed() const;
    void setVehicleSpeed(float v);

    engine::Routine trainEndRoutine();
    engine::Routine busEndRoutine();
    engine::Routine pickUpRoutine(engine::Ref<engine::GameObject> marker);

    static void declare(engine::TypeBuilder<LevelCompleteCall_Handler>& t);

  private:
    static void switchOff(engine::GameObject* trigger);
};
