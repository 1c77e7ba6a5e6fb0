/*
 * Keeps a toggle's state and check mark in step and reports changes: setIsOn stores the state,
 * updates the mark, then calls the scene bindings and after them the code listeners.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"

namespace engine {

SY_COMPONENT(Toggle);

void Toggle::declare(TypeBuilder<Toggle>& t) {
    declareSelectable(t);
    t.field("isOn", &Toggle::isOn_)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged);
    t.handler("setIsOn", &Toggle::setIsOn);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->tintColor.a = isOn_ ? 1.0f : 0.0f;
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::setIsOn(bool on) {
    // Setting the present value notifies no one, so a listener that sets the same state back does
    // not recurse.
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    invokeBindings(onValueChanged, gameObject(), Value(isOn_));
    // Looping over a copy lets a listener add others; those are first called at the next change.
    auto listeners = valueChangedListeners;
    for (auto& f : listeners)
        Engine::get().guard(this, "onValueChanged listener", [&] { f(isOn_); });
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (isInteractable()) setIsOn(!isOn_);
}

// Loading writes isOn_ directly through its field, so the mark is matched to it here.
void Toggle::Start() {
    showGraphic();
}

} // namespace engine
