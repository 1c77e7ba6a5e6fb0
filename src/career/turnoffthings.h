#pragma once
// Keeps the maps and the bus controls of a bus level out of sight while the objective dialog is up.
#include "engine/Engine.h"

class turnoffthings : public engine::Component {
  public:
    int selectedLevel_Prefs = 1;
    engine::Ref<engine::GameObject> Map2, Map5, Map9, Map12, Map14, Controller, Objective;

    void Awake() override;
    void Update() override;

    static void declare(engine::TypeBuilder<turnoffthings>& t);
};
