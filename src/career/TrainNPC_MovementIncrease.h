#pragma once
// Another train's group: child 0 holds its locomotive and wagons, child 1 is shown for a moment as it
// sets off. Three seconds after the group comes up the train starts and then gains 0.2 a second, with no
// limit, until its deactivator takes it away.
#include "engine/Engine.h"

class TrainNPC_MovementIncrease : public engine::Component {
  public:
    static constexpr double kStartDelay = 3.0;
    static constexpr double kShowFor = 1.0;
    static constexpr double kStep = 1.0;
    static constexpr float kGain = 0.2f;

    std::vector<engine::Ref<engine::GameObject>> trainLocomotive;

    void Start() override;

    static void declare(engine::TypeBuilder<TrainNPC_MovementIncrease>& t);

  private:
    engine::Routine release();
    engine::Routine accelerate();
};
