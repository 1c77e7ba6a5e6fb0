#pragma once
// Keyboard play of the menu screens: the arrow keys move a focus frame to the nearest usable button in
// that direction on the screen in front, Enter (or Space) presses it; on a focused slider Left and Right
// move the slider. The first screen of `screens` that is showing takes the keys; the exit question, while
// it is open, comes before all of them. A mouse press hides the frame until the keys are used again.
#include "engine/Engine.h"

#include <vector>

namespace engine {
class Selectable;
}

class MenuKeyboardNavigation : public engine::Component {
  public:
    /// The overlay that asks "Quit the game?".
    static constexpr const char* kExitDialogName = "ExitDialog";
    /// The field by which a panel that slides in and out says whether it is open.
    static constexpr const char* kOpenField = "isOpen";
    /// How far one key press moves a focused slider, as a share of its range.
    static constexpr float kSliderStep = 0.1f;

    /// Screens and dialogs, the one drawn on top first.
    std::vector<engine::Ref<engine::GameObject>> screens;
    /// A frame drawn around the focused button (it must not catch the pointer).
    engine::Ref<engine::GameObject> focusFrame;

    void Update() override;
    void LateUpdate() override;

    /// The focused widget, nullptr when none.
    engine::Selectable* focused() const { return focused_.get(); }
    /// The screen the keys act on now, nullptr when none shows.
    engine::GameObject* currentScreen() const;

    static void declare(engine::TypeBuilder<MenuKeyboardNavigation>& t);

  private:
    std::vector<engine::Selectable*> usable(engine::GameObject* screen) const;
    void move(engine::Vec2 direction);
    void activate();
    engine::Ref<engine::Selectable> focused_;
    engine::Ref<engine::GameObject> focusScreen_;
    bool keyboard_ = false;
};
