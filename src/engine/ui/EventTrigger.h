#pragma once
// Bindings for any pointer event of an object (a horn button that sounds while held, a slider that
// blocks grid clicks while the pointer is on it). Only events with at least one binding count as
// handled; the others bubble on to the ancestors.
//   {"type": "EventTrigger", "fields": {"pointerDown": [{"target": {"ref": "GameController"},
//     "operation": "playHorn_Sound"}], "pointerUp": [...]}}
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIBinding.h"

namespace engine {

class EventTrigger : public Component, public PointerHandler {
  public:
    std::vector<UIBinding> pointerDown, pointerUp, pointerClick, pointerEnter, pointerExit;
    std::vector<UIBinding> beginDrag, drag, endDrag, drop, scroll;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnDrop(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    static void declare(TypeBuilder<EventTrigger>& t);

  private:
    void fire(const std::vector<UIBinding>& list);
};

} // namespace engine
