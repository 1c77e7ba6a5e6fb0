#pragma once
// A push button: a click on it (press and release over it, no drag) while interactable calls its
// onClick bindings (see UIBinding.h), then the listeners added in code.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBinding.h"

#include <functional>

namespace engine {

class Button : public Selectable {
  public:
    std::vector<UIBinding> onClick;
    std::vector<std::function<void()>> clickListeners;

    void addClickListener(std::function<void()> f) { clickListeners.push_back(std::move(f)); }
    /// @brief What a click does: the bindings and listeners, if the button is interactable.
    void press();

    void OnPointerClick(const PointerEventData& e) override;
    static void declare(TypeBuilder<Button>& t);
};

} // namespace engine
