/*
 * Edits one line of UTF-8 text at a caret counted in characters, turning caret positions into byte
 * offsets whenever the string is cut. Changes by code, typing or keys end in changed, which
 * refreshes the shown text and placeholder before it tells bindings and listeners. An edit runs
 * from activateInputField to focusLost and relies on two pieces of state agreeing: the field's own
 * flag and the event system's selected object.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"

namespace engine {

SY_COMPONENT(InputField);

namespace {

// Byte offsets of each code point start, plus the end.
std::vector<size_t> codePointStarts(const std::string& s) {
    // Bytes of the form 10xxxxxx continue a character and are skipped: C3 A9 21 gives 0, 2 and the
    // end 3. The end entry keeps at[caret] valid when the caret stands behind the last character.
    std::vector<size_t> at;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) at.push_back(i);
    at.push_back(s.size());
    return at;
}

int countCodePoints(const std::string& s) {
    return static_cast<int>(codePointStarts(s).size()) - 1;
}

// Keeps the first n code points.
std::string firstCodePoints(const std::string& s, int n) {
    auto at = codePointStarts(s);
    // Three characters give four entries, so n = 3 returns the text whole and n = 2 cuts at at[2].
    // A negative n means no cut.
    if (n < 0 || static_cast<size_t>(n) + 1 >= at.size()) return s;
    return s.substr(0, at[static_cast<size_t>(n)]);
}

// Typed text that belongs on one line: no control characters and no broken UTF-8 sequences.
std::string printable(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start a character.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0 && i + len <= in.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        // Only one byte is dropped, so a good character right after a broken lead byte survives:
        // C3 41 still yields "A".
        if (!ok) {
            ++i;
            continue;
        }
        if (len > 1 || (c >= 0x20 && c != 0x7f)) out.append(in, i, len);
        i += len;
    }
    return out;
}

} // namespace

void InputField::declare(TypeBuilder<InputField>& t) {
    declareSelectable(t);
    t.field("text", &InputField::text_)
        .field("characterLimit", &InputField::characterLimit)
        .field("readOnly", &InputField::readOnly)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit);
    t.handler("setText", &InputField::setText);
}

int InputField::characterCount() const {
    return countCodePoints(text_);
}

void InputField::setCaretPosition(int characters) {
    caret_ = std::clamp(characters, 0, characterCount());
}

void InputField::setTextWithoutNotify(std::string s) {
    if (characterLimit > 0) s = firstCodePoints(s, characterLimit);
    text_ = std::move(s);
    caret_ = characterCount();
    changed(false);
}

// The comparison comes after the cut: with a limit of 3 and the text "abc", setting "abcd"
// notifies nobody.
void InputField::setText(std::string s) {
    if (characterLimit > 0) s = firstCodePoints(s, characterLimit);
    bool differs = s != text_;
    text_ = std::move(s);
    caret_ = characterCount();
    changed(differs);
}

void InputField::changed(bool notify) {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
    if (!notify) return;
    invokeBindings(onValueChanged, gameObject(), Value(text_));
    // Iterating over a copy lets a listener add or remove listeners without invalidating the loop.
    auto listeners = valueChangedListeners;
    for (auto& f : listeners)
        Engine::get().guard(this, "onValueChanged listener", [&] { f(text_); });
}

// The flag alone is not enough: once the selection is on another object, typing and keys are
// ignored here.
bool InputField::isFocused() const {
    return focused_ && EventSystem::currentSelected() == gameObject();
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    if (EventSystem::currentSelected() != gameObject()) EventSystem::setSelected(gameObject());
    focused_ = true;
    caret_ = characterCount();
}

// The flag is cleared before the callbacks, so a listener that ends the edit again returns at the
// first check and onEndEdit is not repeated.
void InputField::focusLost() {
    if (!focused_) return;
    focused_ = false;
    invokeBindings(onEndEdit, gameObject(), Value(text_));
    auto listeners = endEditListeners;
    for (auto& f : listeners)
        Engine::get().guard(this, "onEndEdit listener", [&] { f(text_); });
}

void InputField::deactivateInputField() {
    if (EventSystem::currentSelected() == gameObject())
        EventSystem::setSelected(nullptr); // calls focusLost
    else
        focusLost();
}

void InputField::typeText(const std::string& utf8) {
    if (!isFocused() || readOnly || !isInteractable()) return;
    std::string add = printable(utf8);
    // The limit applies to the sum: limit 5 with 4 characters present leaves room for 1. The room
    // must not go below 0, because firstCodePoints takes a negative count as no cut.
    if (characterLimit > 0) add = firstCodePoints(add, std::max(0, characterLimit - characterCount()));
    if (add.empty()) return;
    auto at = codePointStarts(text_);
    caret_ = std::clamp(caret_, 0, characterCount());
    text_.insert(at[static_cast<size_t>(caret_)], add);
    caret_ += countCodePoints(add);
    changed(true);
}

void InputField::pressKey(Key k) {
    if (!isFocused()) return;
    const int n = characterCount();
    caret_ = std::clamp(caret_, 0, n);
    // Offsets are taken before any erase, and neighbouring ones give a character's byte length: in
    // "aé" with the caret at 2, Backspace removes 2 bytes from offset 1.
    auto at = codePointStarts(text_);
    // A read-only field still lets the caret move and Enter end the edit.
    bool editable = !readOnly && isInteractable();
    switch (k) {
    case Key::Backspace:
        if (editable && caret_ > 0) {
            text_.erase(at[static_cast<size_t>(caret_ - 1)],
                        at[static_cast<size_t>(caret_)] - at[static_cast<size_t>(caret_ - 1)]);
            --caret_;
            changed(true);
        }
        break;
    case Key::Delete:
        if (editable && caret_ < n) {
            text_.erase(at[static_cast<size_t>(caret_)],
                        at[static_cast<size_t>(caret_ + 1)] - at[static_cast<size_t>(caret_)]);
            changed(true);
        }
        break;
    case Key::Left:
        caret_ = std::max(0, caret_ - 1);
        break;
    case Key::Right:
        caret_ = std::min(n, caret_ + 1);
        break;
    case Key::Home:
        caret_ = 0;
        break;
    case Key::End:
        caret_ = n;
        break;
    case Key::Enter:
        deactivateInputField();
        break;
    default:
        break;
    }
}

void InputField::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    activateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Tests the raw flag, so an edit is closed and onEndEdit called even if the selection has
    // already moved elsewhere.
    if (focused_) deactivateInputField();
}

void InputField::Start() {
    // Registration binds text_ directly, bypassing setText, so the initial text and placeholder
    // are brought into step here without notifying.
    changed(false);
}

} // namespace engine
