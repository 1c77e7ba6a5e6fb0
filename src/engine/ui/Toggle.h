#pragma once
// An on/off switch: a click flips isOn; a change calls onValueChanged ("passValue" gives the new state
// as a bool). The check mark `graphic` is shown while on (its tint alpha is 1, else 0).
#include "engine/ui/Selectable.h"
#include "engine/ui/UIBinding.h"

#include <functional>

namespace engine {

class Toggle : public Selectable {
  public:
    Ref<Graphic> graphic;
    std::vector<UIBinding> onValueChanged;
    std::vector<std::function<void(bool)>> valueChangedListeners;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void addValueChangedListener(std::function<void(bool)> f) {
        valueChangedListeners.push_back(std::move(f));
    }

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    static void declare(TypeBuilder<Toggle>& t);

  private:
    void showGraphic();
    bool isOn_ = true;
};

} // namespace engine
