/*
 * Null-tolerant helpers for switching objects on and off and setting off their effects.
 */
#include "combat/Effects.h"

#include "engine/audio/Audio.h"
#include "engine/render/Render.h"

namespace combat_effects {

void playEffect(engine::GameObject* effect) {
    if (!effect) return;
    effect->setActive(true);
    for (auto* p : effect->getComponentsInChildren<engine::ParticleSystem>())
        p->Play();
    // A sound still playing is left to run on, while particle systems get Play on every call.
    for (auto* a : effect->getComponentsInChildren<engine::AudioSource>())
        if (!a->isPlaying()) a->Play();
}

void setActive(engine::GameObject* go, bool on) {
    if (go) go->setActive(on);
}

} // namespace combat_effects
