/*
 * Turns key presses into a moving focus and clicks on menu widgets. Update finds the front screen,
 * drops the focus if that screen has changed, and hands one key press to move or activate. Both
 * take their candidates from usable, so a focus that is no longer among them is replaced.
 * LateUpdate then fits the frame around the focused widget. The keyboard_ flag joins the two: keys
 * set it, a mouse press clears it, and the frame needs it to show.
 */
#include "menus/MenuKeyboardNavigation.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "menus/MenuServices.h"

#include <cmath>
#include <limits>

SY_COMPONENT(MenuKeyboardNavigation);

using engine::Input;
using engine::Key;
using engine::Vec2;

void MenuKeyboardNavigation::declare(engine::TypeBuilder<MenuKeyboardNavigation>& t) {
    t.field("screens", &MenuKeyboardNavigation::screens)
        .field("focusFrame", &MenuKeyboardNavigation::focusFrame);
}

namespace {

struct NoReferences : engine::DumpContext {
    engine::Json objectRef(const engine::GameObject*) override { return nullptr; }
};

// A sliding panel stays active while it is slid away; a screen with a declared "isOpen" field counts as
// showing only while that field says so.
bool showingNow(const engine::GameObject* screen) {
    if (!screen->activeInHierarchy()) return false;
    for (const auto& c : screen->components()) {
        // The first component with a boolean field of this name decides; one whose field has
        // another type is passed over.
        if (const engine::FieldInfo* f = c->type().field(MenuKeyboardNavigation::kOpenField)) {
            NoReferences none;
            engine::Json open = f->toJson(c.get(), none);
            if (open.is_boolean()) return open.get<bool>();
        }
    }
    return true;
}

Vec2 centreOf(const engine::Selectable* s) {
    if (auto* rt = s->getComponent<engine::RectTransform>()) return rt->screenRect().center();
    return Vec2(s->transform().position());
}

} // namespace

engine::GameObject* MenuKeyboardNavigation::currentScreen() const {
    if (MenuServices::exitQuestionOpen()) {
        engine::GameObject* dialog = engine::GameObject::find(kExitDialogName);
        return dialog;
    }
    for (const auto& s : screens)
        if (s && showingNow(s.get())) return s.get();
    return nullptr;
}

std::vector<engine::Selectable*> MenuKeyboardNavigation::usable(engine::GameObject* screen) const {
    std::vector<engine::Selectable*> out;
    if (!screen) return out;
    // Buttons go in before sliders, so front(), the fallback focus, is a slider just when the
    // screen has no usable button.
    for (auto* b : screen->getComponentsInChildren<engine::Button>())
        if (b->isInteractable()) out.push_back(b);
    for (auto* s : screen->getComponentsInChildren<engine::Slider>())
        if (s->isInteractable()) out.push_back(s);
    return out;
}

// The nearest candidate whose centre lies ahead in the key's direction; sideways distance counts double,
// so Down goes to the button below rather than to one far off to the side.
void MenuKeyboardNavigation::move(Vec2 direction) {
    engine::GameObject* screen = currentScreen();
    auto candidates = usable(screen);
    if (candidates.empty()) return;
    engine::Selectable* from = focused_.get();
    // With no valid focus the key is spent on picking one, and the next press moves from there.
    if (!from || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
        focused_ = candidates.front();
        return;
    }
    if (auto* slider = dynamic_cast<engine::Slider*>(from); slider && direction.y == 0.0f) {
        float range = slider->maxValue - slider->minValue;
        // On a slider from -10 to 10 the range is 20, so Right adds 2 and Left takes 2 away. Up
        // and Down go on to the search below.
        slider->setValue(slider->value() + direction.x * range * kSliderStep);
        return;
    }
    const Vec2 at = centreOf(from);
    engine::Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (engine::Selectable* c : candidates) {
        if (c == from) continue;
        Vec2 d = centreOf(c) - at;
        float ahead = d.x * direction.x + d.y * direction.y;
        // Anything level with the focus or behind it is out; the margin of 1 keeps a tiny offset
        // within a row from counting as ahead.
        if (ahead <= 1.0f) continue;
        float side = std::abs(d.x * direction.y - d.y * direction.x);
        // For Down, a button at offset (0, 60) scores 60, while one at (100, 20) scores 20 + 2 *
        // 100 = 220, so the first wins.
        float score = ahead + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (best) focused_ = best;
}

void MenuKeyboardNavigation::activate() {
    engine::GameObject* screen = currentScreen();
    auto candidates = usable(screen);
    engine::Selectable* f = focused_.get();
    // The first Enter on a new screen gives a widget the focus and clicks nothing.
    if (!f || std::find(candidates.begin(), candidates.end(), f) == candidates.end()) {
        if (!candidates.empty()) focused_ = candidates.front();
        return;
    }
    if (!dynamic_cast<engine::Button*>(f)) return;
    // Enter clicks the button as the pointer would, so relays that listen for the click hear it too.
    engine::GameObject* go = f->gameObject();
    engine::PointerEventData e;
    e.position = e.pressPosition = centreOf(f);
    e.pointerPress = e.pointerEnter = e.pointerCurrentRaycast = e.rawPointerPress = go;
    e.clickCount = 1;
    // Handlers are gathered before the first is called, because a click may change the component
    // list while it is being walked.
    std::vector<engine::Component*> handlers;
    for (const auto& c : go->components())
        if (c->enabled() && dynamic_cast<engine::PointerHandler*>(c.get())) handlers.push_back(c.get());
    for (engine::Component* c : handlers)
        dynamic_cast<engine::PointerHandler*>(c)->OnPointerClick(e);
}

void MenuKeyboardNavigation::Update() {
    if (Input::getMouseButtonDown(0)) keyboard_ = false;
    engine::GameObject* screen = currentScreen();
    if (screen != focusScreen_.get()) {
        // A new screen starts without a focus; the first key press picks its first button.
        focusScreen_ = screen;
        focused_.reset();
    }
    Vec2 dir{0.0f};
    // Screen y grows downward, so Up is -1. With several arrows pressed in one frame, the first in
    // this chain wins.
    if (Input::getKeyDown(Key::Up))
        dir = {0, -1};
    else if (Input::getKeyDown(Key::Down))
        dir = {0, 1};
    else if (Input::getKeyDown(Key::Left))
        dir = {-1, 0};
    else if (Input::getKeyDown(Key::Right))
        dir = {1, 0};
    if (dir != Vec2{0.0f}) {
        keyboard_ = true;
        move(dir);
    } else if (Input::getKeyDown(Key::Enter) || Input::getKeyDown(Key::Space)) {
        keyboard_ = true;
        activate();
    }
}

void MenuKeyboardNavigation::LateUpdate() {
    engine::GameObject* frame = focusFrame.get();
    if (!frame) return;
    engine::Selectable* f = focused_.get();
    bool visible = keyboard_ && f && f->isInteractable();
    if (frame->activeSelf() != visible) frame->setActive(visible);
    if (!visible) return;
    auto* target = f->getComponent<engine::RectTransform>();
    auto* rt = frame->getComponent<engine::RectTransform>();
    if (!target || !rt) return;
    engine::Rect r = target->screenRect();
    float scale = 1.0f;
    if (engine::Canvas* c = rt->canvas()) scale = c->scale();
    const float margin = 10.0f;
    // screenRect is in screen pixels, so it is divided by the canvas scale: a 200 by 60 button at
    // scale 2 gives 100 by 30, and the margins make it 120 by 50.
    rt->sizeDelta = r.size() / scale + Vec2(2 * margin);
    frame->transform().setPosition(engine::Vec3(r.center(), 0.0f));
}
