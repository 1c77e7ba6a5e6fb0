/*
 * Turns pointer events into a state and the state into a tint. The handlers only record pressed_
 * and hovered_; currentState combines them with isInteractable at the time of the call, and
 * refreshTint writes the matching colour to the graphic. Enabled widgets also sit in a shared
 * list, which all() returns.
 */
#include "engine/ui/Selectable.h"

#include "engine/render/HierarchyOrder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {
detail::EnabledList<Selectable>& selectables() {
    // Allocated once and never freed, so it still exists for widgets disabled while the program
    // shuts down.
    static auto* list = new detail::EnabledList<Selectable>();
    return *list;
}
} // namespace

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::groupsAllowInteraction(gameObject());
}

SelectionState Selectable::currentState() const {
    // The order sets the priority: a widget that is pressed and hovered shows Pressed, and one
    // that cannot be used shows Disabled whatever the pointer does.
    if (!isInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Graphic* Selectable::tintedGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject()->getComponent<Graphic>();
}

void Selectable::refreshTint() {
    if (transition != SelectableTransition::ColorTint) return;
    Graphic* g = tintedGraphic();
    if (!g) return;
    switch (currentState()) {
    case SelectionState::Normal:
        g->tintColor = normalColor;
        break;
    case SelectionState::Highlighted:
        g->tintColor = highlightedColor;
        break;
    case SelectionState::Pressed:
        g->tintColor = pressedColor;
        break;
    case SelectionState::Disabled:
        g->tintColor = disabledColor;
        break;
    }
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pressed_ = true;
    refreshTint();
}
void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    refreshTint();
}
void Selectable::OnPointerEnter(const PointerEventData&) {
    hovered_ = true;
    refreshTint();
}
void Selectable::OnPointerExit(const PointerEventData&) {
    hovered_ = false;
    refreshTint();
}

void Selectable::OnEnable() {
    selectables().add(this);
    refreshTint();
}

void Selectable::OnDisable() {
    selectables().remove(this);
    // Forgets the pointer, or the widget would come back pressed or highlighted when enabled
    // again.
    pressed_ = hovered_ = false;
    refreshTint();
}

std::vector<Selectable*> Selectable::all() {
    return selectables().items();
}

} // namespace engine
