#include "combat/FireKey.h"

#include "career/Gameplay_Script_Handler.h"
#include "combat/shootbutton.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace {
bool shown(const engine::Ref<engine::GameObject>& g) {
    return g && g->activeInHierarchy();
}

bool dialogUp(const Gameplay_Script_Handler& g) {
    return shown(g.pause_dailoug) || shown(g.level_complete) || shown(g.level_fail) ||
           shown(g.rate_us_dialoug);
}
} // namespace

void FireKey::stepAsideForDialogs() {
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    engine::GameObject* button = shootButton.get();
    if (!g || !button) return;
    if (dialogUp(*g)) {
        if (!button->activeSelf()) return;
        // Let go before hiding: a hidden button takes no release, and the gun would fire on behind the
        // dialog.
        engine::EventSystem::sendPointerUp(button);
        button->setActive(false);
        hiddenForDialog_ = true;
        return;
    }
    if (!hiddenForDialog_) return;
    hiddenForDialog_ = false;
    // Back only while the fight that showed it is still on: the target may have fallen or the train left.
    engine::GameObject* p = g->player.get();
    shootbutton* mount = p ? p->getComponent<shootbutton>() : nullptr;
    if (mount && mount->fighting() && mount->istriggered) button->setActive(true);
}

void FireKey::Update() {
    stepAsideForDialogs();
    Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get();
    if (!g) return;
    const bool held = engine::Input::getKey(engine::Key::F) ||
                      engine::Gamepad::button(engine::GamepadButton::RightShoulder);
    const bool want = held && shown(shootButton) && !shown(g->pause_dailoug);
    if (want && !firing_) {
        firing_ = true;
        g->ShootPressed();
    } else if (!want && firing_) {
        firing_ = false;
        g->ShootNotPressed();
    }
}

void FireKey::OnDisable() {
    if (!firing_) return;
    firing_ = false;
    if (Gameplay_Script_Handler* g = Gameplay_Script_Handler::gsh.get()) g->ShootNotPressed();
}

void FireKey::declare(engine::TypeBuilder<FireKey>& t) {
    t.field("shootButton", &FireKey::shootButton);
}

SY_COMPONENT(FireKey);
