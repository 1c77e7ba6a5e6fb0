/*
 * Samples keys and pad buttons once a frame into per-control state, then turns that state into
 * calls on the level handler, the HUD or the bus. Update refreshes the state first, then handles
 * focus loss and the pause key, and stops there while an ad or the pause dialog is up. After that
 * buttons() takes the one-shot controls, and either driveTrain or driveBus takes the continuous
 * ones.
 */
#include "career/DrivingKeys.h"

#include "career/BusDrive.h"
#include "career/Gameplay_Script_Handler.h"
#include "career/HUD.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Toggle.h"
#include "services/AdsUtility.h"

#include <algorithm>
#include <cmath>

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::Key;

namespace {

// The values index kBindings and the state arrays, so their order must match the rows of the
// table, and kControls must not exceed the arrays' 16 entries.
enum Control { Up, Down, Left, Right, Brake, Horn, Light, Camera, Doors, Pause, kControls };

struct Binding {
    Key a, b;
    GamepadButton pad;
};

// The keys and the gamepad button of each control (Count: none).
const Binding kBindings[kControls] = {
    {Key::W, Key::Up, GamepadButton::DpadUp},      {Key::S, Key::Down, GamepadButton::DpadDown},
    {Key::A, Key::Left, GamepadButton::DpadLeft},  {Key::D, Key::Right, GamepadButton::DpadRight},
    {Key::Space, Key::None, GamepadButton::Count}, {Key::H, Key::None, GamepadButton::North},
    {Key::L, Key::None, GamepadButton::West},      {Key::C, Key::None, GamepadButton::East},
    {Key::E, Key::None, GamepadButton::South},     {Key::P, Key::None, GamepadButton::Start},
};

Gameplay_Script_Handler* level() {
    return Gameplay_Script_Handler::gsh.get();
}

bool shown(const engine::Ref<engine::GameObject>& g) {
    return g && g->activeInHierarchy();
}

} // namespace

bool DrivingKeys::pauseOnFocusLoss() {
    return engine::KeyValueStore::instance().getInt(kPauseOnFocusLossKey, 1) != 0;
}

void DrivingKeys::setPauseOnFocusLoss(bool on) {
    engine::KeyValueStore::instance().setInt(kPauseOnFocusLossKey, on ? 1 : 0);
}

void DrivingKeys::Start() {
    focused_ = engine::Application::focused();
    if (engine::GameObject* t = focusToggle.get())
        if (auto* toggle = t->getComponent<engine::Toggle>())
            toggle->setIsOnWithoutNotify(pauseOnFocusLoss());
}

bool DrivingKeys::held(int c) const {
    return isHeld_[c];
}
bool DrivingKeys::pressed(int c) {
    // Pad buttons are only sampled as held, so their edges come from comparing two frames; the key
    // events add the taps which that comparison misses.
    return (isHeld_[c] && !wasHeld_[c]) || wentDown_[c];
}
bool DrivingKeys::released(int c) {
    return (!isHeld_[c] && wasHeld_[c]) || wentUp_[c];
}

void DrivingKeys::Update() {
    for (int c = 0; c < kControls; ++c) {
        // The old state has to be saved before isHeld_ is overwritten. The whole loop runs ahead
        // of the early returns below, so a key held through a dialog does not look freshly pressed
        // when the dialog closes.
        wasHeld_[c] = isHeld_[c];
        const Binding& b = kBindings[c];
        isHeld_[c] = (b.a != Key::None && Input::getKey(b.a)) || (b.b != Key::None && Input::getKey(b.b)) ||
                     (b.pad != GamepadButton::Count && engine::Gamepad::button(b.pad));
        wentDown_[c] =
            (b.a != Key::None && Input::getKeyDown(b.a)) || (b.b != Key::None && Input::getKeyDown(b.b));
        wentUp_[c] = (b.a != Key::None && Input::getKeyUp(b.a)) || (b.b != Key::None && Input::getKeyUp(b.b));
    }
    Gameplay_Script_Handler* g = level();
    if (!g) return;

    const bool nowFocused = engine::Application::focused();
    if (focused_ && !nowFocused && pauseOnFocusLoss() && !shown(g->pause_dailoug) &&
        !g->level_complete_or_fail_event)
        g->pause_game_play();
    focused_ = nowFocused;

    // Nothing under a full-window ad takes the player's input, keys no more than the pointer.
    const bool covered = AdsUtility::coversScreen();
    if (!covered && pressed(Pause)) {
        if (shown(g->pause_dailoug))
            g->resume_game_play();
        else
            g->pause_game_play();
    }
    // The dialog is tested again because the pause key above may have just opened it. The bus is
    // handed zeros so that the last throttle or steering does not linger while input is ignored.
    if (covered || shown(g->pause_dailoug)) {
        if (BusDrive* b = bus.get()) b->setAnalog(0, 0, 0);
        return;
    }
    buttons();
    if (Gameplay_Script_Handler::isTrainLevel(g->selectedLevel_Prefs))
        driveTrain();
    else
        driveBus();
}

void DrivingKeys::buttons() {
    Gameplay_Script_Handler* g = level();
    if (shown(g->gp_2)) {
        if (pressed(Horn)) g->playHorn_Sound();
        if (released(Horn)) g->playHorn_SoundUp();
        if (pressed(Light)) g->lightEnableDisable();
    }
    if (shown(g->gp_1) && pressed(Camera)) g->changeCamera_Angles();
    // One key serves three buttons; the first one found showing wins, so a press does at most one
    // of these things.
    if (pressed(Doors)) {
        if (shown(g->openDoor_button))
            g->openDoor();
        else if (shown(g->otherDoor_OpenButton))
            g->SendMessage("trainStopped_PeopleInit", {}, false);
        else if (shown(g->objective_dailoug))
            g->Ok_dailoug_pressed();
    }
}

void DrivingKeys::driveTrain() {
    Gameplay_Script_Handler* g = level();
    HUD* h = hud.get();
    if (!h || !shown(g->gp_3)) return;
    const float dt = engine::Time::deltaTime();
    if (held(Up) || held(Down)) {
        // At 0.02 s a frame the slider moves 0.6 * 0.02 = 0.012, so full travel takes about 1.7 s.
        // Holding both directions cancels out.
        float v =
            h->sliderValue() + ((held(Up) ? 1.0f : 0.0f) - (held(Down) ? 1.0f : 0.0f)) * kThrottleRate * dt;
        h->setSliderValue(std::clamp(v, 0.0f, 1.0f));
    }
    // The right trigger's travel is the throttle while it is pressed; letting go closes it.
    const float trigger = engine::Gamepad::axis(GamepadAxis::RightTrigger);
    // The trigger writes after the keys and so wins over them. The closing zero is sent only on
    // the frame it drops back into the dead zone; sent on every frame, it would wipe out a
    // throttle set by the keys.
    if (trigger > kTriggerDeadZone)
        h->setSliderValue(trigger);
    else if (lastTrigger_ > kTriggerDeadZone)
        h->setSliderValue(0.0f);
    lastTrigger_ = trigger;

    const bool padBrake = engine::Gamepad::axis(GamepadAxis::LeftTrigger) > 0.5f;
    if (pressed(Brake) || (padBrake && !triggerBraking_)) h->applyBrakes_Down();
    if (released(Brake) || (!padBrake && triggerBraking_)) h->applyBrakes_Up();
    triggerBraking_ = padBrake;

    const float stick = engine::Gamepad::axis(GamepadAxis::LeftX);
    float steer = 0.0f;
    if (held(Left)) steer -= 1.0f;
    if (held(Right)) steer += 1.0f;
    if (std::fabs(stick) > kStickDeadZone) steer = stick;
    if (steer != 0.0f) {
        // Maps -1 ... 1 onto 0 ... 1 with 0.5 as the centre: Left alone gives 0, a stick at 0.5
        // gives 0.75.
        h->setSteeringValue(0.5f + 0.5f * std::clamp(steer, -1.0f, 1.0f));
        steering_ = true;
    } else if (steering_) {
        h->scrollBar_Up();
        steering_ = false;
    }
}

void DrivingKeys::driveBus() {
    Gameplay_Script_Handler* g = level();
    BusDrive* b = bus.get();
    if (!b) return;
    // The objective dialog's backdrop keeps the pointer off the bus buttons until OK; the keys wait too.
    if (!shown(g->gp_4) || shown(g->objective_dailoug)) {
        b->setAnalog(0, 0, 0);
        return;
    }
    float throttle = held(Up) ? 1.0f : 0.0f;
    float brake = held(Down) || held(Brake) ? 1.0f : 0.0f;
    throttle = std::max(throttle, engine::Gamepad::axis(GamepadAxis::RightTrigger));
    brake = std::max(brake, engine::Gamepad::axis(GamepadAxis::LeftTrigger));
    float steer = (held(Right) ? 1.0f : 0.0f) - (held(Left) ? 1.0f : 0.0f);
    const float stick = engine::Gamepad::axis(GamepadAxis::LeftX);
    if (std::fabs(stick) > kStickDeadZone) steer = stick;
    b->setAnalog(throttle, brake, steer);
}

void DrivingKeys::declare(engine::TypeBuilder<DrivingKeys>& t) {
    t.field("hud", &DrivingKeys::hud)
        .field("bus", &DrivingKeys::bus)
        .field("focusToggle", &DrivingKeys::focusToggle);
    t.handler("setPauseOnFocusLoss", &DrivingKeys::setPauseOnFocusLoss);
}

SY_COMPONENT(DrivingKeys);
