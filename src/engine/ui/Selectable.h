#pragma once
// Base of the interactive widgets (Button, Slider, Scrollbar, Toggle, InputField): the interactable
// flag and the colour transition of the target graphic (normal, highlighted under the pointer,
// pressed, disabled). The tint goes to targetGraphic->tintColor (none set: the object's own Graphic).
#include "engine/core/Object.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };
enum class SelectableTransition { None, ColorTint };
SY_NAMED_ENUM(SelectableTransition, "None", "ColorTint");

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// @brief interactable, enabled, active, and every canvas group above allows interaction.
    bool isInteractable() const;
    SelectionState currentState() const;
    /// @brief The graphic tinted: targetGraphic, else the object's own Graphic.
    Graphic* tintedGraphic() const;
    /// @brief Applies the colour of the current state (the engine does it each frame).
    void refreshTint();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

    /// @brief Enabled selectables on active objects.
    static std::vector<Selectable*> all();

  protected:
    template <typename T> static void declareSelectable(TypeBuilder<T>& t) {
        t.template field<bool>("interactable", &Selectable::interactable)
            .template field<SelectableTransition>("transition", &Selectable::transition)
            .template field<Ref<Graphic>>("targetGraphic", &Selectable::targetGraphic)
            .template field<Color>("normalColor", &Selectable::normalColor)
            .template field<Color>("highlightedColor", &Selectable::highlightedColor)
            .template field<Color>("pressedColor", &Selectable::pressedColor)
            .template field<Color>("disabledColor", &Selectable::disabledColor);
    }
    bool hovered_ = false;
    bool pressed_ = false;
};

} // namespace engine
