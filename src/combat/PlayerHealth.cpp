/*
 * Drives a health bar from trigger events. Awake hides it, each stay shows it and may drain it,
 * and an exit hides and refills it. When the fill runs out, the level handler gets the reason and
 * its fail panel is switched on.
 */
#include "combat/PlayerHealth.h"

#include "career/Gameplay_Script_Handler.h"
#include "combat/Effects.h"
#include "engine/ui/UI.h"

using combat_effects::setActive;

namespace {
engine::GameObject* objectOf(const engine::Ref<engine::Image>& i) {
    engine::Image* img = i.get();
    return img ? img->gameObject() : nullptr;
}
} // namespace

void PlayerHealth::Awake() {
    setActive(objectOf(Outerbar), false);
    setActive(objectOf(HealthBar), false);
}

void PlayerHealth::OnTriggerStay(engine::Collider*) {
    setActive(objectOf(Outerbar), true);
    setActive(objectOf(HealthBar), true);
    engine::GameObject* button = ShootButton.get();
    engine::Image* bar = HealthBar.get();
    // The bar is already shown by now; only the drain waits for the shoot button to be visible.
    if (!button || !button->activeInHierarchy() || !bar) return;
    // The step is per stay event, not scaled by time: a full bar of 1.0 lasts about 10,000 stays.
    bar->fillAmount -= kDrainPerStay;
    if (bar->fillAmount <= 0.0f)
        if (Gameplay_Script_Handler* g = gsh.get()) {
            // The reason goes in before the panel is switched on, so it is already set when the
            // panel appears.
            g->setFailReason(kFailReason);
            setActive(g->level_fail.get(), true);
        }
}

void PlayerHealth::OnTriggerExit(engine::Collider*) {
    setActive(objectOf(Outerbar), false);
    setActive(objectOf(HealthBar), false);
    if (engine::Image* bar = HealthBar.get()) bar->fillAmount = 1.0f;
}

void PlayerHealth::declare(engine::TypeBuilder<PlayerHealth>& t) {
    t.field("gsh", &PlayerHealth::gsh)
        .field("HealthBar", &PlayerHealth::HealthBar)
        .field("Outerbar", &PlayerHealth::Outerbar)
        .field("ShootButton", &PlayerHealth::ShootButton);
}

SY_COMPONENT(PlayerHealth);
