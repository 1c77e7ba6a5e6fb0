#pragma once
// A palette picture that can be dragged out of the palette (a fresh copy stays behind) and dropped on
// a grid cell, where it sticks and takes the cell's index into its name, or on a trash target, which
// destroys it.
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "kit/Names.h"

#include <string>

namespace Ardent::RailKit {

class RkDragHandler : public engine::Component, public engine::PointerHandler {
  public:
    static constexpr const char* kSlotRotorMark = "SlotRotor";
    static constexpr const char* kPropImage = Names::kPropImage;
    static constexpr const char* kTrashMark = "trash";
    static constexpr const char* kTextMark = "Text";

    /// @brief The picture being dragged now; none between drags (one drag at a time).
    static engine::Ref<engine::GameObject> itemBeingDragged;

    engine::Ref<engine::GameObject> originalParent;
    bool renewImage = true;

    void Start() override;
    void OnBeginDrag(const engine::PointerEventData& eventData) override;
    void OnDrag(const engine::PointerEventData& eventData) override;
    void OnEndDrag(const engine::PointerEventData& eventData) override;

    std::string getValueBetweenChar(char first, char second, const std::string& completeString);

    static void declare(engine::TypeBuilder<RkDragHandler>& t) {
        t.field("originalParent", &RkDragHandler::originalParent)
            .field("renewImage", &RkDragHandler::renewImage);
    }

  private:
    void letRaysThrough(bool through);
    /// @brief Where the picture is attached while dragged: the outermost canvas it draws in.
    engine::GameObject* dragLayer();
};

} // namespace Ardent::RailKit
