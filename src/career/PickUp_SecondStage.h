#pragma once
// The pick-up stop's door button, on the level controller's object. The first press lets the waiting
// passengers walk to the train with the count-down stopped; the press after that removes the blocker
// ahead, brings the controls and the count-down back and lets the vehicle handle its next trigger.
#include "engine/Engine.h"

#include <vector>

class PickUp_SecondStage : public engine::Component {
  public:
    static constexpr float kBoardingSeconds = 4.0f;

    std::vector<engine::Ref<engine::GameObject>> endStopper;
    std::vector<engine::Ref<engine::GameObject>> trainStop_Person;
    std::vector<engine::Ref<engine::GameObject>> trainSec_Stops;
    engine::Ref<engine::GameObject> doorOpen;
    int selectedlevel = 0;
    bool doorOpened = false;

    /// @brief The stop index of a level with a pick-up stop; `otherwise` for the other levels.
    static int stopIndex(int level, int otherwise);

    void trainStopped_PeopleInit();

    static void declare(engine::TypeBuilder<PickUp_SecondStage>& t);

  private:
    engine::Routine boardingRoutine();
    engine::GameObject* entry(const std::vector<engine::Ref<engine::GameObject>>& list) const;
};
