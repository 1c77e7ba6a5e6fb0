/*
 * Routes pointer clicks and the "press" handler into press(), which runs the bindings before the
 * code listeners.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"

namespace engine {

SY_COMPONENT(Button);

void Button::declare(TypeBuilder<Button>& t) {
    declareSelectable(t);
    t.field("onClick", &Button::onClick);
    t.handler("press", &Button::press);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (isInteractable()) press();
}

void Button::press() {
    if (!isInteractable()) return;
    invokeBindings(onClick, gameObject());
    // Iterates over a copy, so a listener may change clickListeners during the loop.
    auto listeners = clickListeners;
    for (auto& f : listeners)
        Engine::get().guard(this, "onClick listener", [&] { f(); });
}

} // namespace engine
