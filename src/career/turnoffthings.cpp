/*
 * On bus levels, shows or hides five maps and the controller as the opposite of the objective's
 * visibility, checked every frame. On other levels it leaves them alone.
 */
#include "career/turnoffthings.h"

#include "career/Gameplay_Script_Handler.h"
#include "kit/ProgressKeys.h"

void turnoffthings::Awake() {
    // The saved level replaces whatever value the field was given.
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
}

void turnoffthings::Update() {
    if (!Gameplay_Script_Handler::isBusLevel(selectedLevel_Prefs)) return;
    engine::GameObject* objective = Objective.get();
    // With no objective set, everything is shown.
    const bool show = !(objective && objective->activeInHierarchy());
    // Acts only on a difference, so setActive isn't called every frame.
    for (auto* g : {&Map2, &Map5, &Map9, &Map12, &Map14, &Controller})
        if (engine::GameObject* o = g->get(); o && o->activeSelf() != show) o->setActive(show);
}

void turnoffthings::declare(engine::TypeBuilder<turnoffthings>& t) {
    t.field("selectedLevel_Prefs", &turnoffthings::selectedLevel_Prefs)
        .field("Map2", &turnoffthings::Map2)
        .field("Map5", &turnoffthings::Map5)
        .field("Map9", &turnoffthings::Map9)
        .field("Map12", &turnoffthings::Map12)
        .field("Map14", &turnoffthings::Map14)
        .field("Controller", &turnoffthings::Controller)
        .field("Objective", &turnoffthings::Objective);
}

SY_COMPONENT(turnoffthings);
