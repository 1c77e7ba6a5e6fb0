#pragma once
// Canvas groups: fade, switch off interaction or let pointer rays pass through a whole UI subtree.
// Nested groups combine: alphas multiply, interactable and blocksRaycasts must hold in every group up
// to the first one with ignoreParentGroups (inclusive).
#include "engine/core/Object.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    /// @brief False: the elements of the subtree catch no pointer rays (a dragged item lets the drop
    /// see what lies under it).
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    /// @brief Alpha of every enabled group on the object and its ancestors, multiplied.
    static float groupAlpha(const GameObject* go);
    static bool groupsAllowInteraction(const GameObject* go);
    static bool groupsBlockRaycasts(const GameObject* go);

    static void declare(TypeBuilder<CanvasGroup>& t);
};

} // namespace engine
