/*
 * Keeps an object turned away from the first enemy that still exists among up to four slots. Awake
 * reads the selected level, Start gathers the tagged enemies once and sets the slot numbers, and
 * Update walks those slots every frame to choose the target. Levels outside aims() leave the
 * object as it stands.
 */
#include "combat/LookatTarget.h"

#include "combat/CombatNames.h"
#include "kit/ProgressKeys.h"

using engine::GameObject;

namespace {
bool aims(int level) {
    return level == 1 || level == 4 || level == 8;
}
} // namespace

void LookatTarget::Awake() {
    selectedLevel_Prefs = ProgressKeys::Selected_level.get();
}

void LookatTarget::Start() {
    if (!aims(selectedLevel_Prefs)) return;
    targetsArray.clear();
    for (GameObject* g : GameObject::findGameObjectsWithTag(combat_names::kTagEnemy))
        targetsArray.emplace_back(g);
    target = 0;
    target1 = 1;
    // Level 1 leaves target2 and target3 alone; at their default of 0 they only make Update look
    // at the first entry again.
    if (selectedLevel_Prefs != 1) {
        target2 = 2;
        target3 = 3;
    }
}

GameObject* LookatTarget::entry(int index) const {
    // Fewer enemies than slots is normal, so a slot past the end reads as no target.
    if (index < 0 || index >= static_cast<int>(targetsArray.size())) return nullptr;
    return targetsArray[static_cast<size_t>(index)].get();
}

void LookatTarget::Update() {
    if (!aims(selectedLevel_Prefs)) return;
    GameObject* aim = nullptr;
    for (int i : {target, target1, target2, target3})
        if ((aim = entry(i))) break;
    check = aim;
    if (!aim) {
        engine::log(combat_names::kLogNoEnemyLeft);
        return;
    }
    const engine::Vec3 own = transform().position();
    // Mirrors the target through the object's own position: own x 10 and target x 13 give 7, the
    // point directly behind.
    transform().lookAt(2.0f * own - aim->transform().position());
}

void LookatTarget::declare(engine::TypeBuilder<LookatTarget>& t) {
    t.field("selectedLevel_Prefs", &LookatTarget::selectedLevel_Prefs)
        .field("targetsArray", &LookatTarget::targetsArray)
        .field("check", &LookatTarget::check)
        .field("target", &LookatTarget::target)
        .field("target1", &LookatTarget::target1)
        .field("target2", &LookatTarget::target2)
        .field("target3", &LookatTarget::target3);
}

SY_COMPONENT(LookatTarget);
