#pragma once
// A one-line text entry. A press on it (while interactable) gives it the focus; typed text then goes in
// at the caret (up to characterLimit characters, 0 = no limit), Backspace and Delete remove, Left/Right/
// Home/End move the caret, Enter or a press elsewhere ends the edit. Each change of text calls
// onValueChanged, the end of an edit onEndEdit ("passValue" gives the text as a string). The text is
// shown in textComponent; the placeholder graphic is shown while the text is empty.
// Positions and limits count characters (UTF-8 code points), not bytes.
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBinding.h"

#include <functional>
#include <string>

namespace engine {

class InputField : public Selectable {
  public:
    int characterLimit = 0;
    bool readOnly = false;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    std::vector<UIBinding> onValueChanged;
    std::vector<UIBinding> onEndEdit;
    std::vector<std::function<void(const std::string&)>> valueChangedListeners;
    std::vector<std::function<void(const std::string&)>> endEditListeners;

    const std::string& text() const { return text_; }
    /// @brief Replaces the text (cut to characterLimit), puts the caret at its end, notifies if it changed.
    void setText(std::string s);
    void setTextWithoutNotify(std::string s);
    int caretPosition() const { return caret_; }
    void setCaretPosition(int characters);
    int characterCount() const;

    bool isFocused() const;
    /// @brief Takes the focus (if interactable).
    void activateInputField();
    /// @brief Ends the edit: loses the focus and calls onEndEdit.
    void deactivateInputField();

    // From the event system while focused.
    void typeText(const std::string& utf8);
    void pressKey(Key k);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDisable() override;
    void Start() override;
    static void declare(TypeBuilder<InputField>& t);

  private:
    friend class EventSystem;
    void changed(bool notify);
    void focusLost();
    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
};

} // namespace engine
