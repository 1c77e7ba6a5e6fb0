#include "combat/FireKey.h"

#include "career/Gameplay_Script_Handler.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"

namespace {
bool shown(const engine::Ref<engine::GameObject>& g) {
    return g && g->activeInHierarchy();
}
} // namespace

void FireKey::Update() {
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
