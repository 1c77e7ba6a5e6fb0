#pragma once
// Turns the gun toward the level's current target: the object carrying it keeps its forward axis
// pointing straight away from the target (the muzzle under it is turned round to face the target).
#include "engine/Engine.h"

#include <vector>

class LookatTarget : public engine::Component {
  public:
    // Fields in declaration order.
    int selectedLevel_Prefs = 1;
    std::vector<engine::Ref<engine::GameObject>> targetsArray;
    engine::Ref<engine::GameObject> check;
    int target = 0, target1 = 0, target2 = 0, target3 = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void declare(engine::TypeBuilder<LookatTarget>& t);

  private:
    engine::GameObject* entry(int index) const;
};
