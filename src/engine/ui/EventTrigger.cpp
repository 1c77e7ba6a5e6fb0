/*
 * Connects the pointer events an object receives to lists of bindings that can be filled in as
 * data. Each handler hands its own list to fire, which either runs the bindings or lets the event
 * go on, so what counts as handled is decided per event when it arrives. The pointer data itself
 * is not passed to the bindings.
 */
#include "engine/ui/EventTrigger.h"

namespace engine {

SY_COMPONENT(EventTrigger);

void EventTrigger::declare(TypeBuilder<EventTrigger>& t) {
    t.field("pointerDown", &EventTrigger::pointerDown)
        .field("pointerUp", &EventTrigger::pointerUp)
        .field("pointerClick", &EventTrigger::pointerClick)
        .field("pointerEnter", &EventTrigger::pointerEnter)
        .field("pointerExit", &EventTrigger::pointerExit)
        .field("beginDrag", &EventTrigger::beginDrag)
        .field("drag", &EventTrigger::drag)
        .field("endDrag", &EventTrigger::endDrag)
        .field("drop", &EventTrigger::drop)
        .field("scroll", &EventTrigger::scroll);
}

// Overriding an event normally counts as handling it, so the empty case has to give it back
// through passEvent. With only pointerDown bound, a click still bubbles to an ancestor.
void EventTrigger::fire(const std::vector<UIBinding>& list) {
    if (list.empty()) {
        passEvent(); // an event with no binding is not ours: it bubbles on
        return;
    }
    invokeBindings(list, gameObject());
}

void EventTrigger::OnPointerDown(const PointerEventData&) {
    fire(pointerDown);
}
void EventTrigger::OnPointerUp(const PointerEventData&) {
    fire(pointerUp);
}
void EventTrigger::OnPointerClick(const PointerEventData&) {
    fire(pointerClick);
}
void EventTrigger::OnPointerEnter(const PointerEventData&) {
    fire(pointerEnter);
}
void EventTrigger::OnPointerExit(const PointerEventData&) {
    fire(pointerExit);
}
void EventTrigger::OnBeginDrag(const PointerEventData&) {
    fire(beginDrag);
}
void EventTrigger::OnDrag(const PointerEventData&) {
    fire(drag);
}
void EventTrigger::OnEndDrag(const PointerEventData&) {
    fire(endDrag);
}
void EventTrigger::OnDrop(const PointerEventData&) {
    fire(drop);
}
void EventTrigger::OnScroll(const PointerEventData&) {
    fire(scroll);
}

} // namespace engine
